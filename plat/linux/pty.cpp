#include "plat/pty.h"

#include <dirent.h>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

#include "plat/launch.h"
#include "plat/linux/keeper.h"
#include "plat/linux/procfs.h"
#include "plat/linux/spawner.h"
#include "plat/linux/started.h"
#include "plat/paths.h"


namespace plat {

namespace {

// How long a pane's keeper gets to end its tree (a 300 ms grace after the
// hangup, then the kill) before the session is killed from here.
constexpr auto kKeeperGrace = std::chrono::milliseconds(1500);
constexpr auto kPollInterval = std::chrono::milliseconds(10);

// The pane job: the sessions of every pane started by this process.
struct PaneJob {
    std::mutex mutex;
    std::vector<pid_t> sessions;
};

PaneJob& pane_job() {
    static PaneJob job;
    return job;
}

// The stat line of one process, or "" when it has gone meanwhile. Reading a
// process that exits between open and read fails with ESRCH, so this uses
// plain reads that report rather than throw.
std::string read_proc_stat(const char* pid_name) {
    std::string path = std::string("/proc/") + pid_name + "/stat";
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    char buffer[512];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

// What the pane code reads of a live (not zombie) process's stat line.
struct LiveProcess {
    pid_t pid = 0;
    long parent = 0;
    long session = 0;
    unsigned long long start = 0;  // clock ticks after boot
};

// Every live process, as /proc lists it.
std::vector<LiveProcess> live_processes() {
    std::vector<LiveProcess> found;
    DIR* proc = ::opendir("/proc");
    if (!proc) return found;
    while (dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') continue;
        std::string text = read_proc_stat(entry->d_name);
        // The command name may hold spaces and parentheses: fields follow the last ')'.
        auto close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(text.substr(close + 1));
        char state = 0;
        long group = 0;
        LiveProcess process;
        process.pid = static_cast<pid_t>(pid);
        if (!(fields >> state >> process.parent >> group >> process.session)) continue;
        if (state == 'Z' || state == 'X') continue;
        // Fields 7 to 21 lie between the session and the start time (field 22).
        std::string skipped;
        int count = 0;
        while (count < 15 && fields >> skipped) ++count;
        if (!(fields >> process.start)) continue;
        found.push_back(process);
    }
    ::closedir(proc);
    return found;
}

// Live processes whose session is one of `sessions`.
std::vector<pid_t> processes_in_sessions(const std::vector<pid_t>& sessions) {
    std::vector<pid_t> found;
    if (sessions.empty()) return found;
    for (const LiveProcess& process : live_processes())
        for (pid_t s : sessions)
            if (process.session == s) found.push_back(process.pid);
    return found;
}

// A process's command name, as /proc keeps it; none when it is gone.
std::optional<std::string> command_name(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    if (!std::getline(file, name) || name.empty()) return std::nullopt;
    return name;
}

enum class Started { first, last };

// The live child of `parent` that started first or last.
std::optional<pid_t> child_of(pid_t parent, Started which) {
    std::optional<LiveProcess> chosen;
    for (const LiveProcess& process : live_processes()) {
        if (process.parent != parent) continue;
        if (!chosen || (which == Started::last ? process.start >= chosen->start : process.start < chosen->start))
            chosen = process;
    }
    if (!chosen) return std::nullopt;
    return chosen->pid;
}

// The program a process runs, as the link /proc keeps; empty when it is gone
// or not ours to read.
std::string program_path(pid_t pid) {
    char buffer[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

// A process's arguments as /proc keeps them; empty when it is gone.
std::string command_line(pid_t pid) {
    // Read through procfs: a process ending mid-read makes a stream throw.
    return procfs::read_file(static_cast<std::uint32_t>(pid), "cmdline").value_or(std::string());
}

// A fork of the shell (a subshell, a builtin in a pipeline, a fork that has
// not yet started the program it is for) runs the shell's own program with
// the shell's own arguments; a new shell started as a command has its own.
bool runs_the_shell(pid_t pid, pid_t shell) {
    const std::string path = program_path(pid);
    const bool same_program = path.empty() ? command_name(pid) == command_name(shell) : path == program_path(shell);
    return same_program && command_line(pid) == command_line(shell);
}

// Forks of the shell inside forks are looked through no deeper than this.
constexpr int kMaxShellForkDepth = 8;

// What `pid` stands for among the programs a pane runs: itself, or, for a
// fork of the shell, the newest program it runs in turn; nothing for a fork
// that runs none, which ends once its builtins have run.
std::optional<pid_t> program_behind(pid_t pid, pid_t shell) {
    for (int depth = 0; depth < kMaxShellForkDepth; ++depth) {
        if (!runs_the_shell(pid, shell)) return pid;
        const auto child = child_of(pid, Started::last);
        if (!child) return std::nullopt;
        pid = *child;
    }
    return std::nullopt;
}

// The newest child of the shell that runs a program, looking through forks.
std::optional<pid_t> newest_program(pid_t shell) {
    std::vector<LiveProcess> children;
    for (const LiveProcess& process : live_processes())
        if (process.parent == shell) children.push_back(process);
    std::sort(children.begin(), children.end(),
              [](const LiveProcess& a, const LiveProcess& b) { return a.start > b.start; });
    for (const LiveProcess& child : children)
        if (auto program = program_behind(child.pid, shell)) return program;
    return std::nullopt;
}

void signal_all(const std::vector<pid_t>& pids, int signal) {
    for (pid_t pid : pids) ::kill(pid, signal);
}

// Hangs up a session the way a closed terminal does. The pane's keeper, its
// leader, then ends the whole tree below it; whatever is left in the session
// after that (or when the keeper itself is stuck) is killed.
void end_session(pid_t session) {
    std::vector<pid_t> sessions{session};
    auto left = processes_in_sessions(sessions);
    signal_all(left, SIGHUP);
    signal_all(left, SIGCONT);
    auto deadline = std::chrono::steady_clock::now() + kKeeperGrace;
    while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kPollInterval);
        left = processes_in_sessions(sessions);
    }
    signal_all(left, SIGKILL);
}

void close_fd(std::intptr_t& raw) {
    if (raw != PaneConsole::kNone) ::close(static_cast<int>(raw));
    raw = PaneConsole::kNone;
}

winsize window_size(std::uint32_t cols, std::uint32_t rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(std::min(cols, kMaxConsoleCells));
    size.ws_row = static_cast<unsigned short>(std::min(rows, kMaxConsoleCells));
    return size;
}

bool is_program_file(const std::string& path) {
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A bare name is looked up on PATH as a shell would; empty entries (which
// would mean the current folder) are skipped so nothing runs from there by
// accident.
std::optional<std::string> resolve_program(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    auto path = env("PATH");
    if (!path) return std::nullopt;
    std::size_t start = 0;
    while (start <= path->size()) {
        std::size_t end = path->find(':', start);
        if (end == std::string::npos) end = path->size();
        std::string folder = path->substr(start, end - start);
        if (!folder.empty()) {
            std::string candidate = folder + "/" + program;
            if (is_program_file(candidate)) return candidate;
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::string system_error(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

}  // namespace

void PaneConsole::resize(std::uint32_t cols, std::uint32_t rows) {
    if (raw_ == kNone) return;
    winsize size = window_size(cols, rows);
    ::ioctl(static_cast<int>(raw_), TIOCSWINSZ, &size);
}

void PaneConsole::close() {
    if (raw_ == kNone) return;
    if (session_ > 0) end_session(static_cast<pid_t>(session_));
    close_fd(raw_);
    session_ = 0;
}

std::size_t PaneOutput::read(char* buffer, std::size_t capacity) {
    if (raw_ == PaneConsole::kNone) return 0;
    for (;;) {
        ssize_t got = ::read(static_cast<int>(raw_), buffer, capacity);
        if (got < 0 && errno == EINTR) continue;
        // EIO: every process has let go of the terminal.
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }
}

void PaneOutput::close() { close_fd(raw_); }

bool PaneInput::write(std::string_view bytes) {
    if (raw_ == PaneConsole::kNone) return false;
    while (!bytes.empty()) {
        ssize_t put = ::write(static_cast<int>(raw_), bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

void PaneInput::close() { close_fd(raw_); }

PaneProgram& PaneProgram::operator=(PaneProgram&& other) noexcept {
    raw_ = std::exchange(other.raw_, PaneConsole::kNone);
    return *this;
}

PaneActivity PaneConsole::activity() const {
    PaneActivity found;
    if (raw_ == kNone || session_ <= 0) return found;
    // The session leads with the pane's keeper; the shell is its first child
    // (orphans the keeper adopts always start later).
    const pid_t keeper = static_cast<pid_t>(session_);
    const auto shell = child_of(keeper, Started::first);
    if (!shell) return found;
    const pid_t group = ::tcgetpgrp(static_cast<int>(raw_));
    if (group > 0 && group != *shell && group != keeper)
        if (auto program = program_behind(group, *shell)) found.foreground = command_name(*program);
    if (auto program = newest_program(*shell)) found.newest_child = command_name(*program);
    return found;
}

PaneProgram::~PaneProgram() = default;

int PaneProgram::wait() {
    if (raw_ == PaneConsole::kNone) return -1;
    int status = 0;
    pid_t pid = static_cast<pid_t>(raw_);
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    raw_ = PaneConsole::kNone;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

std::vector<std::pair<std::string, std::string>> own_environment() {
    auto out = environment();
    std::erase_if(out, [](const auto& entry) { return entry.first.empty(); });
    return out;
}

// Every Linux system this runs on has pseudo-terminals.
void require_pseudo_console() {}

std::expected<PaneProcess, std::string> open_pseudo_console(const PaneLaunch& launch) {
    auto program = resolve_program(launch.program);
    if (!program) return std::unexpected("Can't find the program \"" + launch.program + "\" on PATH.");

    // Everything the child needs is made before the fork: a child of a
    // threaded program may not allocate.
    std::vector<std::string> argv_text{*program};
    argv_text.insert(argv_text.end(), launch.args.begin(), launch.args.end());
    std::vector<char*> argv;
    for (auto& arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text;
    for (const auto& [name, value] : pane_environment(own_environment(), launch.env)) env_text.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& entry : env_text) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const char* folder = launch.folder ? launch.folder->c_str() : nullptr;

    // The child reports a failed chdir or exec through this pipe; a
    // successful exec closes it unwritten.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return std::unexpected(system_error("Can't start the pane", errno));

    winsize size = window_size(launch.cols, launch.rows);
    pid_t parent = ::getpid();
    int master = -1;
    pid_t pid = -1;
    int fork_error = 0;
    spawner::run([&] {
        pid = ::forkpty(&master, nullptr, nullptr, &size);
        if (pid < 0) fork_error = errno;
        if (pid != 0) return;
        ::close(report[0]);
        ::prctl(PR_SET_PDEATHSIG, SIGHUP);
        if (::getppid() != parent) ::_exit(127);
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        // The keeper's signals wait, blocked, for sigwaitinfo; the program
        // gets them back before exec.
        sigset_t handled;
        keeper::hold_signals(handled);
        pid_t program = ::fork();
        if (program == 0) {
            keeper::release_signals();
            int step = 0;
            if (folder && ::chdir(folder) != 0) {
                step = 1;
            } else {
                ::execve(argv[0], argv.data(), envp.data());
                step = 2;
            }
            int message[2] = {step, errno};
            ssize_t ignored = ::write(report[1], message, sizeof message);
            (void)ignored;
            ::_exit(127);
        }
        if (program < 0) {
            int message[2] = {2, errno};
            ssize_t ignored = ::write(report[1], message, sizeof message);
            (void)ignored;
            ::_exit(127);
        }
        keeper::keep(program, handled, SIGHUP);
    });
    started::count_child();
    if (pid < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return std::unexpected(system_error("Can't open a pseudo-terminal", fork_error));
    }
    ::close(report[1]);
    int message[2] = {0, 0};
    ssize_t got;
    do {
        got = ::read(report[0], message, sizeof message);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof message)) {
        ::close(master);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (message[0] == 1)
            return std::unexpected(system_error(("Can't open the folder " + *launch.folder).c_str(), message[1]));
        return std::unexpected(system_error(("Can't start " + *program).c_str(), message[1]));
    }

    int output = ::fcntl(master, F_DUPFD_CLOEXEC, 0);
    int input = ::fcntl(master, F_DUPFD_CLOEXEC, 0);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    {
        PaneJob& job = pane_job();
        std::lock_guard lock(job.mutex);
        job.sessions.push_back(pid);  // forkpty made the program a session leader
    }
    PaneProcess process;
    process.console = PaneConsole(master, pid);
    process.output = PaneOutput(output);
    process.input = PaneInput(input);
    process.process = PaneProgram(pid);
    return process;
}

void wait_pane_job(std::chrono::nanoseconds timeout) {
    std::vector<pid_t> sessions;
    {
        PaneJob& job = pane_job();
        std::lock_guard lock(job.mutex);
        sessions = job.sessions;
    }
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left = processes_in_sessions(sessions);
        if (left.empty()) return;
        if (std::chrono::steady_clock::now() >= deadline) {
            for (pid_t session : sessions) end_session(session);
            return;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

}  // namespace plat
