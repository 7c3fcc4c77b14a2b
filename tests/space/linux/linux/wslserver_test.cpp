// Our pack server program started as wsl.exe would start it, by a stand-in
// wsl first found in a folder of the test's own, and proved over 127.0.0.1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "plat/paths.h"
#include "plat/processes.h"
#include "plat/random.h"
#include "space/linux/packserver.h"

namespace {

namespace fs = std::filesystem;

int running(const std::string& line) {
    int count = 0;
    for (const plat::ProcessEntry& process : plat::list_processes())
        if (plat::process_command_line(process.id) == line) ++count;
    return count;
}

// A folder that is removed with the fixture.
struct Folder {
    Folder() {
        std::uint8_t bytes[6];
        EXPECT_TRUE(plat::fill_random(bytes));
        std::string name = "tessaloo-wsl-";
        for (std::uint8_t b : bytes) name += std::to_string(b);
        path = fs::temp_directory_path() / name;
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

// wsl as the pack's server start calls it: our server in place of the
// distribution's, any other call refused.
fs::path write_fake_wsl(const fs::path& folder) {
    const fs::path script = folder / "wsl";
    std::ofstream(script) << "#!/bin/sh\n"
                             "[ \"$*\" = \"-d tessaloo -u root --exec /usr/local/bin/tessaloo-server --port $8\" ] "
                             "|| exit 9\n"
                             "exec \"$TESSALOO_TEST_SERVER\" --port \"$8\"\n";
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

}  // namespace

TEST(PackServerThroughWsl, our_server_passes_the_ping_and_ends_with_its_record) {
#ifndef TESSALOO_SERVER_PROGRAM
    GTEST_SKIP() << "the server program is not built in this configuration";
#else
    Folder folder;
    const fs::path wsl = write_fake_wsl(folder.path);
    plat::set_env("TESSALOO_TEST_SERVER", TESSALOO_SERVER_PROGRAM);
    auto started = pack::start_pack_server_through(wsl.string());
    ASSERT_TRUE(started) << started.error();
    pack::PackServer server = std::move(*started);
    EXPECT_EQ(server.token.size(), 32u);
    server.times.answer = std::chrono::seconds(20);
    server.connect_vm = [](const plat::Guid&, const plat::Guid&, std::chrono::milliseconds) {
        return std::expected<plat::TcpStream, std::string>(std::unexpected(std::string("no VM here")));
    };
    auto link = pack::check_pack_link(server);
    ASSERT_TRUE(link) << link.error();
    EXPECT_EQ(server.route, pack::kLoopbackRoute);

    // Another client, without the token, is never told it reached our server.
    pack::PackServer stranger;
    stranger.port = server.port;
    stranger.token = std::string(32, '0');
    auto refused = pack::ping_pack_server(stranger, pack::kLoopbackRoute);
    EXPECT_EQ(refused ? std::string("accepted") : refused.error(), "the server could not prove it is tessaloo's");

    const std::string line = std::string(TESSALOO_SERVER_PROGRAM) + " --port " + std::to_string(server.port);
    EXPECT_EQ(running(line), 1);
    pack::stop_pack_server(std::move(server));
    for (int i = 0; i < 500 && running(line) > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(running(line), 0);
    plat::set_env("TESSALOO_TEST_SERVER", std::nullopt);
#endif
}
