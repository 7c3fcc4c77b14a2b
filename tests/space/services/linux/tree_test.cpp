// A service's whole tree ends with it, however a child of its command tries
// to outlive it: on Stop, when the command itself ends, at the program's
// quit (which returns only once the tree has gone) and when the program is
// killed outright.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "plat/linux/procfs.h"
#include "space/services/run.h"
#include "space/services/store.h"
#include "tests/core/project_fixture.h"
#include "tests/space/services/pump.h"

namespace {

using services::RunState;
using services::ServiceEntry;

// A process that ended but was not reaped yet counts as gone.
bool alive(pid_t pid) {
    const std::string text = plat::procfs::read_file(static_cast<std::uint32_t>(pid), "stat").value_or("");
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// Five ways a command starts a child meant to outlive it; each writes
// "N PID" to `pids` in the service's folder, then sleeps.
constexpr const char* kEscaperNames[] = {"&", "nohup", "setsid", "trap '' TERM HUP", "double fork"};
constexpr int kEscapers = 5;

std::string escapers() {
    return "sh -c 'echo 0 $$ >>pids; exec sleep 1000' &\n"
           "nohup sh -c 'echo 1 $$ >>pids; exec sleep 1000' >/dev/null 2>&1 &\n"
           "setsid sh -c 'echo 2 $$ >>pids; exec sleep 1000' &\n"
           "sh -c \"trap '' TERM HUP; echo 3 \\$\\$ >>pids; exec sleep 1000\" &\n"
           "sh -c \"sh -c 'echo 4 \\$\\$ >>pids; exec sleep 1000' &\" &\n";
}

class ServiceTree : public ::testing::Test {
protected:
    void TearDown() override {
        for (pid_t pid : started_)
            if (pid > 0 && alive(pid)) ::kill(pid, SIGKILL);
    }

    // Adds a service running `cmd`, started through the store.
    ServiceEntry& start(const std::string& cmd) {
        services::ServiceRecord record;
        record.name = "escapers";
        record.cmd = cmd;
        ServiceEntry& entry = services::add_service(store_, record);
        auto started = services::start_service(store_, entry.id, project_.dir(), false, events_.notifier(project_.dir()));
        EXPECT_TRUE(started) << started.error();
        return entry;
    }

    // The five children's ids once each has written its line (a limit only
    // turns a hang into a failure).
    std::vector<pid_t> escapers_started() {
        started_.assign(kEscapers, 0);
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            std::ifstream in(project_.file("pids"));
            int seen = 0;
            int which = 0;
            long pid = 0;
            while (in >> which >> pid)
                if (which >= 0 && which < kEscapers) started_[static_cast<std::size_t>(which)] = static_cast<pid_t>(pid), ++seen;
            if (seen >= kEscapers || std::chrono::steady_clock::now() > give_up) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (int i = 0; i < kEscapers; ++i)
            EXPECT_TRUE(started_[static_cast<std::size_t>(i)] > 0) << kEscaperNames[i] << " did not start";
        return started_;
    }

    // The names of the children still alive, now.
    static std::string alive_names(const std::vector<pid_t>& pids) {
        std::string names;
        for (std::size_t i = 0; i < pids.size(); ++i)
            if (pids[i] > 0 && alive(pids[i])) names += std::string(names.empty() ? "" : ", ") + kEscaperNames[i];
        return names;
    }

    // The names of the children still alive once they have all gone or 10 s
    // have passed, applying the run's events meanwhile.
    std::string survivors(const std::vector<pid_t>& pids) {
        events_.apply_until(store_, [&] { return alive_names(pids).empty(); }, std::chrono::seconds(10));
        return alive_names(pids);
    }

    ProjectFolder project_;
    ServiceEvents events_;
    services::ServicesStore store_;
    std::vector<pid_t> started_;
};

TEST_F(ServiceTree, none_outlives_its_stop) {
    ServiceEntry& entry = start(escapers() + "exec sleep 1000");
    const auto pids = escapers_started();
    services::stop_service_by_id(store_, entry.id);
    EXPECT_EQ(entry.state, RunState::Idle);
    EXPECT_EQ(survivors(pids), "");
}

TEST_F(ServiceTree, none_outlives_the_command_that_started_them) {
    ServiceEntry& entry = start(escapers() + "while [ \"$(cat pids 2>/dev/null | wc -l)\" -lt 5 ]; do sleep 0.05; done; echo done");
    const auto pids = escapers_started();
    ASSERT_TRUE(events_.apply_until(store_, [&] { return entry.state == RunState::Exited; }))
        << "the command's end was not reported";
    EXPECT_EQ(survivors(pids), "");
}

TEST_F(ServiceTree, the_quit_returns_once_none_is_left) {
    start(escapers() + "exec sleep 1000");
    const auto pids = escapers_started();
    services::end_all_services(store_, std::chrono::seconds(10));
    EXPECT_EQ(alive_names(pids), "");
}

TEST_F(ServiceTree, none_outlives_the_program_killed_outright) {
    // The program is a child process here, so that it can be killed with -9.
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        start(escapers() + "exec sleep 1000");
        for (;;) ::pause();
    }
    const auto pids = escapers_started();
    ::kill(program, SIGKILL);
    int status = 0;
    ::waitpid(program, &status, 0);
    EXPECT_EQ(survivors(pids), "");
}

}  // namespace
