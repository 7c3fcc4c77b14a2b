// tessaloo-server: runs inside the Linux pack's WSL distribution and answers
// the workspace's ping on the port it is given, over TCP and vsock. Its
// token arrives in TESSALOO_SERVER_TOKEN, copied from Windows by WSLENV.

#include <string>
#include <vector>

#include "plat/paths.h"
#include "plat/launch.h"
#include "space/linux/server/serve.h"

namespace {

void say(std::string_view text) {
    (void)plat::write_std(plat::StdStream::Error, std::string("tessaloo-server: ") + std::string(text) + "\n");
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto options = pack::parse_server_options(args);
    if (!options) {
        say(options.error());
        return 2;
    }
    auto served = pack::run_pack_server(options->port, plat::env("TESSALOO_SERVER_TOKEN").value_or(""), say);
    if (!served) {
        say(served.error());
        return 1;
    }
    return 0;
}
