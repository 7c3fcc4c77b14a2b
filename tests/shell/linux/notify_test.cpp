// The relay end to end: a listener on this user's Zen socket receives
// exactly one line per call, and a call without a listener ends at once.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "plat/zenpipe.h"
#include "tests/shell/shell_runner.h"

namespace shell_test {
namespace {

class NotifyRelay : public ShellFolder {
protected:
    void SetUp() override {
        ShellFolder::SetUp();
        runtime_ = root_ / "runtime";
        fs::create_directories(runtime_);
        ::chmod(runtime_.c_str(), 0700);
        env_ = {{"XDG_RUNTIME_DIR", core::path_to_utf8(runtime_)}, {"TESSALOO_TERM_ID", "1a2c-3"}};
    }

    // Listens on the socket for the id "1a2c" and returns what one connection sent.
    int listen_socket() {
        std::string name = (runtime_ / "tessaloo-zen-1a2c").string();
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(fd, 4), 0);
        return fd;
    }

    static std::string accept_one(int listener) {
        int connection = ::accept(listener, nullptr, nullptr);
        std::string got;
        char buffer[256];
        ssize_t n;
        while ((n = ::read(connection, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<std::size_t>(n));
        ::close(connection);
        return got;
    }

    fs::path runtime_;
    plat::EnvChanges env_;
};

TEST_F(NotifyRelay, writes_one_line_to_the_listener) {
    int listener = listen_socket();
    std::string received;
    std::thread reader([&] { received = accept_one(listener); });
    ShellRun r = run({"notify", "--event", "idle"}, "", env_);
    reader.join();
    ::close(listener);
    EXPECT_EQ(received, "1a2c-3 idle\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
}

TEST_F(NotifyRelay, runs_the_then_program_with_the_payload_even_without_a_listener) {
    ShellRun r = run({"notify", "--event", "busy", "--then", "sh", "-c", "echo \"$1\" > then.txt", "x",
                      "{\"type\":\"agent-turn-complete\"}"},
                     "", env_);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    // The program may still run after the shell ended: its line is whole once it ends.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!read_all("then.txt").ends_with("\n") && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(read_all("then.txt"), "{\"type\":\"agent-turn-complete\"}\n");
}

TEST_F(NotifyRelay, refuses_a_shared_fallback_folder) {
    // Without XDG_RUNTIME_DIR the socket lives in /tmp/tessaloo-UID, which
    // must be this user's and private; a world-writable one is not used.
    // The folder may belong to a running program: then it is left alone.
    fs::path fallback = "/tmp/tessaloo-" + std::to_string(::getuid());
    if (fs::exists(fallback)) GTEST_SKIP() << fallback << " is in use";
    std::optional<std::string> runtime = plat::env("XDG_RUNTIME_DIR");
    plat::set_env("XDG_RUNTIME_DIR", std::nullopt);
    EXPECT_EQ(plat::zen_pipe_name("beef"), (fallback / "tessaloo-zen-beef").string());
    fs::create_directories(fallback);
    ::chmod(fallback.c_str(), 0777);
    std::string name = (fallback / "tessaloo-zen-beef").string();
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    bool listening = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 4) == 0;
    plat::ZenSend shared = plat::zen_pipe_send("beef", "beef-1 idle\n");
    ::chmod(fallback.c_str(), 0700);
    plat::ZenSend private_folder = plat::zen_pipe_send("beef", "beef-1 idle\n");
    ::close(fd);
    fs::remove_all(fallback);
    if (runtime) plat::set_env("XDG_RUNTIME_DIR", *runtime);
    ASSERT_TRUE(listening);
    EXPECT_EQ(shared, plat::ZenSend::NoPipe);
    EXPECT_EQ(private_folder, plat::ZenSend::Sent);
}

}  // namespace
}  // namespace shell_test
