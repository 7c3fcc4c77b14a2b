/*
 * Wraps descriptors and child processes in handles that hold one raw number each, with -1 for
 * none, and reports failed system calls as SysError values built from errno codes. Descriptors are
 * opened close-on-exec, so a started program receives only the streams that start_process copies
 * onto 0, 1 and 2. The Child it returns is then polled or waited for; a successful wait reaps the
 * process and empties the handle. Reads, writes and waits that a signal interrupts are begun
 * again, so callers don't meet EINTR.
 */
#include "plat/launch.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "plat/linux/envlock.h"
#include "plat/linux/started.h"

extern char** environ;

namespace plat {
namespace {

// Takes the code as a parameter because posix_spawn returns its error instead of setting errno.
// ENOENT (2) gives a message ending in "(os error 2)" and sets `missing`; is_broken_pipe relies on
// that ending.
SysError error_from(int code) {
    SysError error;
    error.message = std::string(::strerror(code)) + " (os error " + std::to_string(code) + ")";
    error.missing = code == ENOENT || code == ENOTDIR;
    return error;
}

int std_fd(StdStream which) {
    switch (which) {
        case StdStream::Input: return 0;
        case StdStream::Output: return 1;
        default: return 2;
    }
}

// The mode 0666 counts only when `flags` holds O_CREAT, and the umask then narrows it: 022 gives
// 0644.
std::expected<Stream, SysError> open_path(std::string_view path, int flags) {
    int fd = ::open(std::string(path).c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return std::unexpected(error_from(errno));
    return Stream(fd);
}

}  // namespace

// Call it right after the failure, since a later library call may overwrite errno.
SysError last_system_error() { return error_from(errno); }

Stream& Stream::operator=(Stream&& other) noexcept {
    if (this != &other) {
        // The old descriptor is closed before the new one is taken, and `other` is left at -1, so
        // one handle alone closes it.
        close();
        raw_ = std::exchange(other.raw_, -1);
    }
    return *this;
}

void Stream::close() {
    if (raw_ != -1) ::close(static_cast<int>(raw_));
    raw_ = -1;
}

std::expected<Pipe, SysError> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(error_from(errno));
    return Pipe{Stream(fds[0]), Stream(fds[1])};
}

std::expected<Stream, SysError> open_for_reading(std::string_view path) { return open_path(path, O_RDONLY); }

std::expected<Stream, SysError> open_for_writing(std::string_view path, bool append) {
    return open_path(path, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC));
}

std::expected<Stream, SysError> open_null_device() { return open_path("/dev/null", O_RDONLY); }

// Asks for a number of at least 3, so the copy can't land on a standard stream's number even when
// one of those is closed. start_process fills 0, 1 and 2 in turn, and a source sitting there could
// be overwritten before its own copy is made.
std::expected<Stream, SysError> duplicate(const Stream& stream) {
    int fd = ::fcntl(static_cast<int>(stream.raw()), F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return std::unexpected(error_from(errno));
    return Stream(fd);
}

std::expected<Stream, SysError> duplicate_std(StdStream which) {
    int fd = ::fcntl(std_fd(which), F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return std::unexpected(error_from(errno));
    return Stream(fd);
}

std::expected<void, SysError> write_std(StdStream which, std::string_view bytes) {
    int fd = std_fd(which);
    while (!bytes.empty()) {
        // A write may take only part of the bytes: if 4 of 10 go out, the loop goes on with the
        // other 6. After an error, the bytes already written stay written.
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(error_from(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

std::expected<std::size_t, SysError> read_stream(const Stream& stream, char* buffer, std::size_t size) {
    for (;;) {
        ssize_t n = ::read(static_cast<int>(stream.raw()), buffer, size);
        // A count of 0 is the end of the stream, not an error.
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return std::unexpected(error_from(errno));
    }
}

std::expected<std::size_t, SysError> read_std_input(char* buffer, std::size_t size) {
    for (;;) {
        ssize_t n = ::read(0, buffer, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return std::unexpected(error_from(errno));
    }
}

bool is_console(StdStream which) { return ::isatty(std_fd(which)) == 1; }

// By default a write to a pipe without a reader kills the process; with the signal ignored, write
// fails with EPIPE and write_std returns it. start_process puts the default back for the child.
void report_broken_pipes_as_errors() { ::signal(SIGPIPE, SIG_IGN); }

// Compares the text that error_from appends, so the two must change together. The opening words in
// the suffix keep 32 from matching a code such as 132.
bool is_broken_pipe(const SysError& error) { return error.message.ends_with("(os error " + std::to_string(EPIPE) + ")"); }

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) raw_ = std::exchange(other.raw_, -1);
    return *this;
}

// Dropping a handle neither kills nor reaps: the process runs on, and once ended stays a zombie
// until this process waits for it or exits.
Child::~Child() = default;

std::expected<std::int32_t, SysError> Child::wait() {
    if (raw_ == -1) return std::unexpected(SysError{"no process to wait for", false});
    int status = 0;
    for (;;) {
        pid_t done = ::waitpid(static_cast<pid_t>(raw_), &status, 0);
        if (done >= 0) break;
        if (errno == EINTR) continue;
        return std::unexpected(error_from(errno));
    }
    // Once reaped, the number may be given to a new process, so it is forgotten here; terminate
    // would otherwise hit a stranger.
    raw_ = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Death by a signal follows the shell's convention: SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

std::expected<std::optional<std::int32_t>, SysError> Child::try_wait() {
    if (raw_ == -1) return std::unexpected(SysError{"no process to wait for", false});
    int status = 0;
    pid_t done = 0;
    do done = ::waitpid(static_cast<pid_t>(raw_), &status, WNOHANG);
    while (done < 0 && errno == EINTR);
    if (done < 0) return std::unexpected(error_from(errno));
    // Zero from waitpid means the child is still running, so the handle is kept for a later call.
    if (done == 0) return std::nullopt;
    raw_ = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

std::expected<void, SysError> Child::wait_ended() const {
    if (raw_ == -1) return std::unexpected(SysError{"no process to wait for", false});
    siginfo_t info{};
    // WNOWAIT leaves the ended child unreaped: its number stays reserved, and a later wait or
    // try_wait can still collect the status.
    while (::waitid(P_PID, static_cast<id_t>(raw_), &info, WEXITED | WNOWAIT) != 0)
        if (errno != EINTR) return std::unexpected(error_from(errno));
    return {};
}

bool Child::has_ended() const {
    if (raw_ == -1) return true;
    // Zeroed because waitid also returns 0 when WNOHANG finds nothing ended; si_pid still being 0
    // then tells a running child from an ended one.
    siginfo_t info{};
    int done = 0;
    do done = ::waitid(P_PID, static_cast<id_t>(raw_), &info, WEXITED | WNOHANG | WNOWAIT);
    while (done != 0 && errno == EINTR);
    if (done != 0) return errno == ECHILD;  // already waited for elsewhere
    return info.si_pid != 0;
}

// Kills this one process, not its descendants, and doesn't reap it: the handle stays set, so a
// wait can follow.
void Child::terminate() {
    if (raw_ != -1) ::kill(static_cast<pid_t>(raw_), SIGKILL);
}

std::vector<std::pair<std::string, std::string>> environment() {
    std::vector<std::pair<std::string, std::string>> out;
    // Held for the whole walk, as the strings are copied straight out of `environ`.
    std::lock_guard hold(environment_lock());
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        // Splits at the first '=', so "A=b=c" gives "A" and "b=c".
        std::size_t eq = text.find('=');
        if (eq == std::string_view::npos) continue;
        out.emplace_back(std::string(text.substr(0, eq)), std::string(text.substr(eq + 1)));
    }
    return out;
}

std::expected<Child, SysError> start_process(const LaunchPlan& plan, const ChildStreams& streams) {
    // The environment: ours with the changes applied in order.
    std::vector<std::pair<std::string, std::string>> env = environment();
    for (const auto& [name, value] : plan.env) {
        // Erasing first leaves one entry per changed name, and the last change wins. A change
        // without a value only removes the name.
        std::erase_if(env, [&](const auto& entry) { return entry.first == name; });
        if (value) env.emplace_back(name, *value);
    }
    std::vector<std::string> env_text;
    env_text.reserve(env.size());
    for (const auto& [name, value] : env) env_text.push_back(name + "=" + value);
    std::vector<char*> envp;
    // These pointers reach into the strings of `env_text`, which must not grow or change from here
    // until the spawn; the same holds for `arg_text` below.
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> arg_text;
    arg_text.push_back(plan.program);
    for (const std::string& a : plan.args) arg_text.push_back(a);
    std::vector<char*> argv;
    for (std::string& a : arg_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const Stream* wanted[3] = {streams.input, streams.output, streams.error};
    // A null stream leaves the child with this process's own. The copy made by dup2 lacks
    // close-on-exec and so survives the exec, while the original closes.
    for (int fd = 0; fd < 3; ++fd)
        if (wanted[fd]) posix_spawn_file_actions_adddup2(&actions, static_cast<int>(wanted[fd]->raw()), fd);

    // Signals the shell handles or ignores for itself start at their defaults
    // in the child (a caught signal is reset by exec, an ignored one is not).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTSTP);
    sigaddset(&defaults, SIGTTOU);
    sigaddset(&defaults, SIGTTIN);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // A signal mask is inherited through exec, so an empty one is set lest the child start with
    // signals blocked here.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    int result = plan.search_path
                     ? ::posix_spawnp(&pid, plan.program.c_str(), &actions, &attributes, argv.data(), envp.data())
                     : ::posix_spawn(&pid, plan.program.c_str(), &actions, &attributes, argv.data(), envp.data());
    started::count_child();
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) return std::unexpected(error_from(result));
    return Child(pid);
}

}  // namespace plat
