#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plat/paths.h"
#include "plat/zenpipe.h"
#include "space/zen/pipe.h"
#include "tests/plat/env_fixture.h"

namespace {

constexpr uid_t kNobody = 65534;

bool send_line(std::string_view suffix, std::string_view line) {
    for (int i = 0; i < 2000; ++i) {
        if (plat::zen_pipe_send(suffix, line) == plat::ZenSend::Sent) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

// Only this user's lines count: the socket is 0600 in a private folder, and
// even a writer that gets through (here the test opens both up) is dropped
// when its credentials name another user.
TEST(ZenPipePeer, another_users_line_is_dropped_and_ours_flips_the_mark) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to run a writer as another user (fork and setuid to nobody)";
    const auto folder = plat::make_private_temp_folder("tessaloo-zen-peer");
    ASSERT_TRUE(folder) << folder.error();
    ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", *folder);
    const std::uint32_t pid = plat::own_process_id();
    char hex[16];
    std::snprintf(hex, sizeof(hex), "%x", pid);
    const std::string suffix = hex;

    std::mutex mutex;
    std::vector<zen::AgentActivity> reports;
    std::vector<std::string> raw;
    std::jthread server([&] {
        plat::serve_zen_pipe(suffix, [&](std::string_view message) {
            if (message == "stop") return false;
            std::lock_guard lock(mutex);
            raw.emplace_back(message);
            for (const std::string& line : zen::zen_message_lines(message))
                if (auto activity = zen::parse_zen_line(line, pid)) reports.push_back(*activity);
            return true;
        });
    });
    // However the test ends, the server is told to stop before it is joined.
    struct StopServer {
        std::string_view suffix;
        ~StopServer() {
            if (!suffix.empty()) send_line(suffix, "stop");
        }
    } stop_server{suffix};
    ASSERT_TRUE(send_line(suffix, "ready"));

    const std::string path = plat::zen_pipe_name(suffix);
    struct stat info{};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::chmod(folder->c_str(), 0711), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const std::string foreign = suffix + "-7 busy\n";
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) ::_exit(3);
        // The server may drop us before the line is out: a refused write is
        // what the test wants, not a crash by SIGPIPE.
        const ssize_t sent = ::send(fd, foreign.data(), foreign.size(), MSG_NOSIGNAL);
        if (sent != static_cast<ssize_t>(foreign.size()) && errno != EPIPE && errno != ECONNRESET) ::_exit(4);
        ::close(fd);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the writer was killed by signal " << WTERMSIG(status);
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the other user's writer could not connect";

    ASSERT_TRUE(send_line(suffix, suffix + "-8 busy\n"));
    ASSERT_TRUE(send_line(suffix, "stop"));
    server.join();
    stop_server.suffix = {};
    std::filesystem::remove_all(*folder);

    EXPECT_EQ(reports, (std::vector<zen::AgentActivity>{{8, true}}));
    EXPECT_EQ(raw, (std::vector<std::string>{"ready", suffix + "-8 busy\n"}));
}
