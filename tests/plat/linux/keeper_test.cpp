// The keeper's end of a tree: what left the tree but stays in a session the
// tree opened is ended with it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "plat/linux/procfs.h"
#include "plat/piped.h"
#include "plat/ports.h"

namespace {

namespace fs = std::filesystem;

struct Stat {
    bool live = false;  // running or sleeping, not a zombie
    pid_t parent = 0;
    pid_t session = 0;
};

// The fields of /proc/PID/stat after the command's closing parenthesis:
// state, parent, group, session.
std::optional<Stat> stat_of(pid_t pid) {
    const auto text = plat::procfs::read_file(static_cast<std::uint32_t>(pid), "stat");
    if (!text) return std::nullopt;
    const std::size_t close = text->rfind(')');
    if (close == std::string::npos || close + 2 >= text->size()) return std::nullopt;
    Stat stat;
    stat.live = (*text)[close + 2] != 'Z' && (*text)[close + 2] != 'X';
    long parent = 0, group = 0, session = 0;
    if (std::sscanf(text->c_str() + close + 4, "%ld %ld %ld", &parent, &group, &session) != 3) return std::nullopt;
    stat.parent = static_cast<pid_t>(parent);
    stat.session = static_cast<pid_t>(session);
    return stat;
}

// The processes whose command line is exactly "sleep" and `length`.
std::vector<pid_t> sleeping(const std::string& length) {
    const std::string wanted = std::string("sleep") + '\0' + length + '\0';
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        if (plat::procfs::read_file(static_cast<std::uint32_t>(pid), "cmdline") == wanted) found.push_back(pid);
    }
    return found;
}

bool live(pid_t pid) {
    const auto stat = stat_of(pid);
    return stat && stat->live;
}

// Reads the child's output up to and with a line feed; what it said.
std::string first_line(const plat::PipedChild& child) {
    std::string said;
    char byte = 0;
    while (said.find('\n') == std::string::npos && plat::read_stream(child.output, &byte, 1).value_or(0) == 1)
        said += byte;
    return said;
}

// Waits for `done` (a guard against a hang, not a pause).
template <typename Done>
bool eventually(Done done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace

TEST(KeeperLinux, what_left_the_tree_in_a_session_the_tree_opened_ends_with_it) {
    if (::geteuid() != 0) GTEST_SKIP() << "a process namespace of its own needs root";
    if (::access("/usr/bin/unshare", X_OK) != 0 || ::access("/usr/bin/nsenter", X_OK) != 0)
        GTEST_SKIP() << "the system has no unshare or nsenter";

    // A process namespace whose first process is outside the service's tree:
    // a process the tree starts in it is handed, once its parent ends, to
    // that first process, and so leaves the tree.
    plat::PipedLaunch holder_launch;
    holder_launch.program = "/usr/bin/unshare";
    holder_launch.args = {"--pid", "--fork", "/bin/sh", "-c", "echo ready; exec sleep 600"};
    holder_launch.null_input = true;
    auto holder = plat::start_piped(holder_launch);
    ASSERT_TRUE(holder) << holder.error().message;
    if (first_line(*holder) != "ready\n") {
        holder->job.end_job();
        (void)holder->process.wait();
        GTEST_SKIP() << "this system gives no process namespace of its own";
    }
    const std::vector<std::uint32_t> holder_tree = plat::process_tree(plat::process_id(holder->process));
    ASSERT_EQ(holder_tree.size(), 2u);
    const pid_t first = static_cast<pid_t>(holder_tree[1]);

    // Each sleep's length marks it as this run's.
    const std::string tail = std::to_string(1000 + ::getpid() % 9000);
    const std::string escaping = "7001." + tail, staying = "7002." + tail;
    // A session of the tree's own; in it, a sleep started inside that
    // namespace through a parent that ends at once, and a sleep that stays.
    plat::PipedLaunch service;
    service.program = "/bin/sh";
    service.args = {"-c", "setsid /bin/sh -c '/usr/bin/nsenter --target " + std::to_string(first) +
                              " --pid -- /bin/sh -c \"sleep " + escaping + " &\"; echo escaped; exec sleep " +
                              staying + "' & wait"};
    service.null_input = true;
    service.hold_tree = true;
    auto child = plat::start_piped(service);
    ASSERT_TRUE(child) << child.error().message;
    ASSERT_EQ(first_line(*child), "escaped\n");

    pid_t escaped = 0, stayed = 0;
    ASSERT_TRUE(eventually([&] {
        const auto a = sleeping(escaping), b = sleeping(staying);
        if (a.size() != 1 || b.size() != 1) return false;
        escaped = a[0];
        stayed = b[0];
        const auto out = stat_of(escaped);
        return out && out->parent == first;
    })) << "the sleep never left the tree for the namespace's first process";
    const auto out = stat_of(escaped), in = stat_of(stayed);
    ASSERT_TRUE(out && in);
    ASSERT_EQ(out->session, in->session) << "both are in the session the tree opened";
    const std::vector<std::uint32_t> tree = plat::process_tree(plat::process_id(child->process));
    ASSERT_EQ(std::ranges::count(tree, static_cast<std::uint32_t>(escaped)), 0) << "it left the tree";

    // The quit: the job ends, and the keeper ends what is left before it leaves.
    child->job.end_job();
    (void)child->process.wait();
    EXPECT_FALSE(live(stayed)) << "the tree's own sleep outlived its keeper";
    EXPECT_FALSE(live(escaped)) << "the sleep that left the tree outlived its keeper";

    for (pid_t pid : {escaped, stayed})
        if (live(pid)) ::kill(pid, SIGKILL);
    holder->job.end_job();
    (void)holder->process.wait();
}
