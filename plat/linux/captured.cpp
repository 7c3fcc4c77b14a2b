#include "plat/captured.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "plat/capturepace.h"
#include "plat/piped.h"

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadPiece = 64 * 1024;

// Poll's timeout, rounded up so that it never wakes before `until`.
int timeout_until(Clock::time_point until) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

// Writes what the pipe takes now of `rest`; false once the input is done
// with (all written, or the program stopped reading it). The pipe's signal
// is held back on this thread so that a reader gone fails the write instead
// of ending this program.
bool write_some(int fd, std::string_view& rest) {
    sigset_t pipe_signal, before;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
    ssize_t n = -1;
    do n = ::write(fd, rest.data(), rest.size());
    while (n < 0 && errno == EINTR);
    const int code = errno;
    if (n < 0 && code == EPIPE) {
        const timespec now{};
        (void)::sigtimedwait(&pipe_signal, nullptr, &now);  // takes the signal the write raised
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (n < 0) return code == EAGAIN;
    rest.remove_prefix(static_cast<std::size_t>(n));
    return !rest.empty();
}

class Outputs {
public:
    Outputs(const CaptureWatch& watch, CapturedRun& run) : watch_(watch), run_(run), piece_(kReadPiece) {}

    // Reads once from a pipe poll found ready; false at its end (or a
    // failed read, which ends it too).
    bool read_from(int fd, CapturedStream which) {
        for (;;) {
            const ssize_t n = ::read(fd, piece_.data(), piece_.size());
            if (n > 0) {
                take(which, std::string_view(piece_.data(), static_cast<std::size_t>(n)));
                return true;
            }
            if (n < 0 && errno == EINTR) continue;
            return false;
        }
    }

    // Reads what the pipe holds now without waiting for more.
    void drain(int fd, CapturedStream which) {
        if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) return;
        while (read_from(fd, which)) {
        }
    }

private:
    void take(CapturedStream which, std::string_view piece) {
        if (watch_.on_output)
            watch_.on_output(which, piece);
        else
            (which == CapturedStream::Output ? run_.output : run_.error).append(piece);
    }

    const CaptureWatch& watch_;
    CapturedRun& run_;
    std::vector<char> piece_;
};

}  // namespace

std::expected<CapturedRun, SysError> run_captured(const CapturePlan& plan, std::chrono::milliseconds limit,
                                                  const CaptureWatch& watch) {
    const Clock::time_point deadline = Clock::now() + limit;
    auto child = start_piped(piped_launch_of(plan));
    if (!child) return std::unexpected(child.error());
    // The group is made before exec, so there is always a job here.
    // Without bytes to give, the input ends at once: the program never waits for it.
    std::string_view input = plan.input;
    if (input.empty() || ::fcntl(static_cast<int>(child->input.raw()), F_SETFL, O_NONBLOCK) != 0)
        child->input.close();

    // The process's end, as something poll can wait on with the pipes (the
    // system call itself: glibc's declaration of it lacks C linkage).
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(child->process.native()), 0));
    if (pidfd < 0) {
        SysError error = last_system_error();
        child->job.end_job();
        (void)child->process.wait();
        return std::unexpected(error);
    }
    const Stream end_watch(pidfd);

    CapturedRun run;
    Outputs outputs(watch, run);
    constexpr CapturedStream kWhich[2] = {CapturedStream::Output, CapturedStream::Error};
    pollfd waits[4] = {{static_cast<int>(child->output.raw()), POLLIN, 0},
                       {static_cast<int>(child->error.raw()), POLLIN, 0},
                       {pidfd, POLLIN, 0},
                       {child->input.valid() ? static_cast<int>(child->input.raw()) : -1, POLLOUT, 0}};
    CapturePace pace(deadline, plan, watch);
    std::optional<SysError> failure;
    for (;;) {
        const std::optional<Clock::time_point> wake = pace.next_wake(waits[0].fd >= 0 || waits[1].fd >= 0, run);
        if (!wake) break;
        if (::poll(waits, 4, timeout_until(*wake)) < 0) {
            if (errno == EINTR) continue;
            failure = last_system_error();
            break;
        }
        for (int i = 0; i < 2; ++i)
            if (waits[i].fd >= 0 && waits[i].revents != 0 && !outputs.read_from(waits[i].fd, kWhich[i]))
                waits[i].fd = -1;
        if (waits[2].fd >= 0 && waits[2].revents != 0) {
            waits[2].fd = -1;
            pace.exited();
        }
        if (waits[3].fd >= 0 && waits[3].revents != 0 && !write_some(waits[3].fd, input)) {
            waits[3].fd = -1;
            child->input.close();  // the end of the input
        }
    }
    // Every way out ends the whole group; what the pipes hold still counts.
    child->job.end_job();
    for (int i = 0; i < 2; ++i)
        if (waits[i].fd >= 0) outputs.drain(waits[i].fd, kWhich[i]);
    auto code = child->process.wait();
    if (failure) return std::unexpected(*failure);
    if (!code) return std::unexpected(code.error());
    run.exit_code = *code;
    return run;
}

}  // namespace plat
