// tessaloo_shell: the command shell and hook relay.

#include "plat/args.h"
#include "shell/start.h"

int main(int argc, char** argv) {
    std::vector<std::string> args = plat::program_arguments(argc, argv);
    if (!args.empty()) args.erase(args.begin());
    return shell::shell_main(args);
}
