#include "plat/linux/keeper.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace plat::keeper {
namespace {

constexpr int kMaxProcesses = 8192;
constexpr long kGraceNanoseconds = 300'000'000;   // from the ending signal to the kill
constexpr long kKillNanoseconds = 2'000'000'000;  // then at most this long for the kill
constexpr long kRoundNanoseconds = 10'000'000;

long now_nanoseconds() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1'000'000'000L + t.tv_nsec;
}

void pause_round() {
    timespec t{0, kRoundNanoseconds};
    ::nanosleep(&t, nullptr);
}

// The parent of a live process from its stat line; 0 for a zombie or a
// process that has gone.
pid_t live_parent(const char* name) {
    char path[64] = "/proc/";
    std::size_t at = 6;
    for (const char* c = name; *c && at < sizeof path - 6; ++c) path[at++] = *c;
    std::memcpy(path + at, "/stat", 6);
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[1024];
    ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0) return 0;
    text[got] = '\0';
    // The command name may hold spaces and parentheses: fields follow the last ')'.
    char* close = nullptr;
    for (char* c = text; *c; ++c)
        if (*c == ')') close = c;
    if (!close || close[1] != ' ' || !close[2] || close[3] != ' ') return 0;
    char state = close[2];
    if (state == 'Z' || state == 'X') return 0;
    long parent = 0;
    for (const char* c = close + 4; *c >= '0' && *c <= '9'; ++c) parent = parent * 10 + (*c - '0');
    return static_cast<pid_t>(parent);
}

struct Directory64 {
    std::uint64_t inode;
    std::int64_t offset;
    unsigned short length;
    unsigned char type;
    char name[1];
};

// Fills `found` with the live processes below `root`; their count.
int descendants(pid_t root, pid_t* found) {
    static pid_t pids[kMaxProcesses];
    static pid_t parents[kMaxProcesses];
    int count = 0;
    int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0) return 0;
    alignas(8) char buffer[16384];
    for (;;) {
        long got = ::syscall(SYS_getdents64, proc, buffer, sizeof buffer);
        if (got <= 0) break;
        for (long at = 0; at < got;) {
            auto* entry = reinterpret_cast<Directory64*>(buffer + at);
            at += entry->length;
            long pid = 0;
            const char* c = entry->name;
            for (; *c >= '0' && *c <= '9'; ++c) pid = pid * 10 + (*c - '0');
            if (*c != '\0' || pid <= 0 || count == kMaxProcesses) continue;
            pid_t parent = live_parent(entry->name);
            if (parent == 0) continue;
            pids[count] = static_cast<pid_t>(pid);
            parents[count] = parent;
            ++count;
        }
    }
    ::close(proc);
    // Marks, pass by pass, each process whose parent is marked.
    int marked = 0;
    for (bool grew = true; grew;) {
        grew = false;
        for (int i = 0; i < count; ++i) {
            if (pids[i] == 0) continue;
            bool below = parents[i] == root;
            for (int j = 0; j < marked && !below; ++j) below = parents[i] == found[j];
            if (!below) continue;
            found[marked++] = pids[i];
            pids[i] = 0;
            grew = true;
        }
    }
    return marked;
}

// Reaps every ended child; records the program's status when it is one.
void reap(pid_t program, int& program_status, bool& program_ended) {
    int status = 0;
    for (pid_t done; (done = ::waitpid(-1, &status, WNOHANG)) > 0;) {
        if (done == program) {
            program_status = status;
            program_ended = true;
        }
    }
}

// Sends the tree the ending signal (a hangup ends it the way a closed
// terminal does), then kills whatever ignored it, until nothing is left
// below the keeper.
void end_tree(pid_t program, int ending_signal, int& program_status, bool& program_ended) {
    static pid_t found[kMaxProcesses];
    const long start = now_nanoseconds();
    bool hung_up = false;
    for (int n; (n = descendants(::getpid(), found)) > 0;) {
        long waited = now_nanoseconds() - start;
        if (waited > kGraceNanoseconds + kKillNanoseconds) break;
        if (!hung_up) {
            for (int i = 0; i < n; ++i) {
                ::kill(found[i], ending_signal);
                ::kill(found[i], SIGCONT);
            }
            hung_up = true;
        } else if (waited > kGraceNanoseconds) {
            for (int i = 0; i < n; ++i) ::kill(found[i], SIGKILL);
        }
        pause_round();
        reap(program, program_status, program_ended);
    }
    reap(program, program_status, program_ended);
}

[[noreturn]] void leave_like(int status, int ending_signal) {
    if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) ::_exit(128 + WTERMSIG(status));
    ::_exit(128 + ending_signal);
}

}  // namespace

void hold_signals(sigset_t& handled) {
    sigemptyset(&handled);
    for (int s : {SIGCHLD, SIGHUP, SIGTERM}) sigaddset(&handled, s);
    ::sigprocmask(SIG_SETMASK, &handled, nullptr);
    for (int s : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH, SIGPIPE}) ::signal(s, SIG_IGN);
}

void release_signals() {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH})
        ::signal(s, SIG_DFL);
}

[[noreturn]] void keep(pid_t program, const sigset_t& handled, int ending_signal) {
    // Nothing of the GUI's stays open here: another pane's console, or a
    // service's output pipe, held by this process would never close.
    if (::syscall(SYS_close_range, 0u, ~0u, 0u) != 0)
        for (int fd = 0; fd < 65536; ++fd) ::close(fd);
    int program_status = (128 + ending_signal) << 8;
    bool program_ended = false;
    for (;;) {
        int signal = ::sigwaitinfo(&handled, nullptr);
        if (signal == SIGCHLD) {
            reap(program, program_status, program_ended);
            if (!program_ended) continue;
        } else if (signal != SIGHUP && signal != SIGTERM) {
            continue;
        }
        end_tree(program, ending_signal, program_status, program_ended);
        leave_like(program_status, ending_signal);
    }
}

}  // namespace plat::keeper
