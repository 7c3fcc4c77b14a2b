#include "plat/piped.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "plat/linux/keeper.h"
#include "plat/linux/spawner.h"
#include "plat/linux/started.h"

namespace plat {

namespace {

SysError error_of(int code) {
    errno = code;
    return last_system_error();
}

}  // namespace

std::expected<void, SysError> write_stream(const Stream& stream, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(static_cast<int>(stream.raw()), bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(last_system_error());
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

std::expected<PipedChild, SysError> start_piped(const PipedLaunch& launch) {
    // Everything the child needs is made before the fork: between fork and
    // exec a child of a threaded program may only make plain system calls.
    std::vector<std::pair<std::string, std::string>> env = environment();
    for (const auto& [name, value] : launch.env) {
        std::erase_if(env, [&](const auto& entry) { return entry.first == name; });
        if (value) env.emplace_back(name, *value);
    }
    std::vector<std::string> env_text;
    for (const auto& [name, value] : env) env_text.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : env_text) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> arg_text{launch.program};
    arg_text.insert(arg_text.end(), launch.args.begin(), launch.args.end());
    if (launch.command_line) arg_text = {"/bin/sh", "-c", *launch.command_line};
    std::vector<char*> argv;
    for (std::string& arg : arg_text) argv.push_back(arg.data());
    argv.push_back(nullptr);

    auto input = make_pipe();
    if (!input) return std::unexpected(input.error());
    auto output = make_pipe();
    if (!output) return std::unexpected(output.error());
    auto error = make_pipe();
    if (!error) return std::unexpected(error.error());
    if (launch.null_streams) {
        // The child's ends become the null device; ours close unused.
        auto null_in = open_null_device();
        if (!null_in) return std::unexpected(null_in.error());
        auto null_out = open_for_writing("/dev/null", true);
        if (!null_out) return std::unexpected(null_out.error());
        auto null_err = duplicate(*null_out);
        if (!null_err) return std::unexpected(null_err.error());
        input->read = std::move(*null_in);
        output->write = std::move(*null_out);
        error->write = std::move(*null_err);
        input->write.close();
        output->read.close();
        error->read.close();
    }
    if (launch.null_input && !launch.null_streams) {
        auto null_in = open_null_device();
        if (!null_in) return std::unexpected(null_in.error());
        input->read = std::move(*null_in);
        input->write.close();
    }
    auto report = make_pipe();  // the child writes errno here when exec fails
    if (!report) return std::unexpected(report.error());

    const pid_t parent = ::getpid();
    const int in_fd = static_cast<int>(input->read.raw());
    const int out_fd = static_cast<int>(output->write.raw());
    const int err_fd = static_cast<int>(error->write.raw());
    const int report_fd = static_cast<int>(report->write.raw());
    const char* folder = launch.folder.empty() ? nullptr : launch.folder.c_str();

    // What the children report through `report`: the program's id (from a
    // keeper), or why it could not start (a failed dup, chdir or exec).
    enum Kind : int { failed = 0, program_id = 1 };
    pid_t pid = -1;
    int fork_error = 0;
    const bool hold = launch.hold_tree;
    spawner::run([&] {
        // The program's own steps after its fork, with the default signals.
        auto start_program = [&] {
            int code = 0;
            if (::dup2(in_fd, 0) < 0 || ::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0) code = errno;
            if (code == 0 && folder && ::chdir(folder) != 0) code = errno;
            if (code == 0) {
                ::execve(argv[0], argv.data(), envp.data());
                code = errno;
            }
            const int message[2] = {failed, code};
            ssize_t ignored = ::write(report_fd, message, sizeof message);
            (void)ignored;
            ::_exit(127);
        };
        pid = ::fork();
        if (pid < 0) fork_error = errno;
        if (pid != 0) return;
        ::setpgid(0, 0);
        if (!hold) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(127);  // the parent ended before the death signal was set
            keeper::release_signals();
            start_program();
        }
        // The keeper: SIGTERM waits, blocked, for it; this program's death
        // sends one.
        sigset_t handled;
        keeper::hold_signals(handled);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127);
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        const pid_t keeper_id = ::getpid();
        const pid_t program = ::fork();
        if (program == 0) {
            // The program leads a group of its own, the job: ending it is
            // what the keeper follows.
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != keeper_id) ::_exit(127);
            keeper::release_signals();
            start_program();
        }
        if (program < 0) {
            const int message[2] = {failed, errno};
            ssize_t ignored = ::write(report_fd, message, sizeof message);
            (void)ignored;
            ::_exit(127);
        }
        ::setpgid(program, program);  // also here, so that the group exists when it is reported
        const int message[2] = {program_id, static_cast<int>(program)};
        ssize_t ignored = ::write(report_fd, message, sizeof message);
        (void)ignored;
        keeper::keep(program, handled, SIGTERM);
    });
    started::count_child();
    if (pid < 0) return std::unexpected(error_of(fork_error));
    ::setpgid(pid, pid);  // also here, so that the group exists when we return
    report->write.close();
    // Messages are written whole (far below the pipe's atomic size), so each
    // read takes one; the end comes when every child has exec'd or left.
    pid_t group = hold ? 0 : pid;
    std::optional<int> failure;
    for (;;) {
        int message[2] = {0, 0};
        ssize_t got = ::read(static_cast<int>(report->read.raw()), message, sizeof message);
        if (got < 0 && errno == EINTR) continue;
        if (got != static_cast<ssize_t>(sizeof message)) break;
        if (message[0] == program_id) group = static_cast<pid_t>(message[1]);
        else failure = message[1];
    }
    if (failure || group == 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        return std::unexpected(error_of(failure.value_or(ECHILD)));
    }
    PipedChild child;
    child.process = Child(pid);
    child.job = JobGuard(group);
    child.input = std::move(input->write);
    child.output = std::move(output->read);
    child.error = std::move(error->read);
    return child;
}

bool batch_path_unsafe(std::string_view) { return false; }

}  // namespace plat
