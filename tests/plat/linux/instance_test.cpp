#include "plat/instance.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "../env_fixture.h"
#include "plat/events.h"
#include "plat/paths.h"

extern char** environ;

namespace {

constexpr char second_start_variable[] = "TESSALOO_TEST_SECOND_INSTANCE";

// Run by the test below in a second process of this same program file.
TEST(SingleInstanceSecondStart, AsksTheRunningInstanceToShowItself) {
    if (!plat::env(second_start_variable)) GTEST_SKIP() << "only run as the second process of the test below";
    EXPECT_TRUE(plat::ensure_single_instance());
}

// A client of the same user that connects and then sends nothing.
int idle_client(const std::string& socket_path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST(SingleInstance, ASecondStartOfTheSameProgramShowsTheFirstAndEnds) {
    namespace fs = std::filesystem;
    fs::path runtime = fs::temp_directory_path() / ("tessaloo-instance-" + std::to_string(::getpid()));
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", runtime.string());

    ASSERT_FALSE(plat::ensure_single_instance());  // this process is the first
    const std::string socket_path = (runtime / (plat::instance_name() + ".sock")).string();

    env.set(second_start_variable, "1");
    std::string self = plat::program_path();
    std::string filter = "--gtest_filter=SingleInstanceSecondStart.*";
    char* argv[] = {self.data(), filter.data(), nullptr};
    // Idle clients of the same user hold up neither the first instance nor
    // the second start.
    for (int idle : {0, 8}) {
        SCOPED_TRACE(std::to_string(idle) + " idle clients");
        std::vector<int> clients;
        for (int i = 0; i < idle; ++i) {
            clients.push_back(idle_client(socket_path));
            ASSERT_GE(clients.back(), 0);
        }
        pid_t child = 0;
        ASSERT_EQ(::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ), 0);

        // The second start hands over or gives up within 5 s; 2 s more for a
        // slow machine.
        bool shown = false;
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(7);
        plat::run_event_loop([&](const plat::WindowEvent& e) {
            if (std::holds_alternative<plat::ev::ShowApp>(e)) {
                shown = true;
                return plat::LoopControl::exit();
            }
            if (std::chrono::steady_clock::now() > give_up) return plat::LoopControl::exit();
            return plat::LoopControl::wait_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(100));
        });
        int status = 0;
        pid_t ended = 0;
        while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        for (int fd : clients) ::close(fd);
        EXPECT_NE(ended, 0) << "the second start did not end";
        EXPECT_TRUE(shown);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second start did not hand over";
    }
    fs::remove_all(runtime);
}

constexpr char claim_and_end_variable[] = "TESSALOO_TEST_CLAIM_AND_END";

// Run by the test below in a process of its own: it becomes the instance
// and ends through exit(). (A child forked from it is not tried here: a
// fork of a process with threads may hang in exit's handlers.)
TEST(SingleInstanceClaimAndEnd, ClaimsTheInstanceAndEnds) {
    if (!plat::env(claim_and_end_variable)) GTEST_SKIP() << "only run as the process of the test below";
    ASSERT_FALSE(plat::ensure_single_instance());
    const std::string socket_path = *plat::env("XDG_RUNTIME_DIR") + "/" + plat::instance_name() + ".sock";
    struct stat there {};
    EXPECT_EQ(::lstat(socket_path.c_str(), &there), 0) << "the instance made no socket";
}

TEST(SingleInstance, TheInstanceSocketGoesWhenTheProgramEnds) {
    namespace fs = std::filesystem;
    fs::path runtime = fs::temp_directory_path() / ("tessaloo-instance-end-" + std::to_string(::getpid()));
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", runtime.string());
    env.set(claim_and_end_variable, "1");
    std::string self = plat::program_path();
    std::string filter = "--gtest_filter=SingleInstanceClaimAndEnd.*";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the instance's own checks failed";
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(runtime)) left.push_back(entry.path().filename());
    EXPECT_TRUE(left.empty()) << "left in the runtime folder: " << (left.empty() ? "" : left.front());
    fs::remove_all(runtime);
}

}  // namespace
