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
constexpr int kMaxSessions = 256;
constexpr int kEmptyScans = 2;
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

// What a process's stat line says of it.
struct Stat {
    pid_t parent = 0;
    pid_t session = 0;
    bool live = false;  // neither a zombie nor gone
};

long field_number(const char*& c) {
    while (*c == ' ') ++c;
    long value = 0;
    bool negative = *c == '-';
    if (negative) ++c;
    for (; *c >= '0' && *c <= '9'; ++c) value = value * 10 + (*c - '0');
    return negative ? -value : value;
}

// Nothing (false) for a process that has gone.
bool read_stat(const char* name, Stat& out) {
    char path[64] = "/proc/";
    std::size_t at = 6;
    for (const char* c = name; *c && at < sizeof path - 6; ++c) path[at++] = *c;
    std::memcpy(path + at, "/stat", 6);
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[1024];
    ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0) return false;
    text[got] = '\0';
    // The command name may hold spaces and parentheses: fields follow the last ')'.
    char* close = nullptr;
    for (char* c = text; *c; ++c)
        if (*c == ')') close = c;
    if (!close || close[1] != ' ' || !close[2] || close[3] != ' ') return false;
    const char state = close[2];
    const char* c = close + 4;
    out.parent = static_cast<pid_t>(field_number(c));
    field_number(c);  // the process group
    out.session = static_cast<pid_t>(field_number(c));
    out.live = state != 'Z' && state != 'X';
    return true;
}

struct Directory64 {
    std::uint64_t inode;
    std::int64_t offset;
    unsigned short length;
    unsigned char type;
    char name[1];
};

// Every process of the machine with its stat; their count.
struct Listed {
    pid_t pid;
    Stat stat;
};
int list_processes(Listed* listed) {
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
            if (!read_stat(entry->name, listed[count].stat)) continue;
            listed[count].pid = static_cast<pid_t>(pid);
            ++count;
        }
    }
    ::close(proc);
    return count;
}

// The sessions that processes of the tree opened for themselves: whatever
// else is in one of them was started from the tree.
struct Sessions {
    pid_t ids[kMaxSessions];
    int count = 0;
    bool has(pid_t id) const {
        for (int i = 0; i < count; ++i)
            if (ids[i] == id) return true;
        return false;
    }
    void add(pid_t id) {
        if (!has(id) && count < kMaxSessions) ids[count++] = id;
    }
};

// Fills `found` with the live processes below `root`; their count. The
// tree is followed through zombies too: a process read while its parent
// was ending may still name that parent, which the list then shows ended.
// Notes in `sessions` the sessions of the tree other than `own`.
int descendants(pid_t root, pid_t* found, Sessions& sessions, pid_t own) {
    static Listed listed[kMaxProcesses];
    static bool below[kMaxProcesses];
    static pid_t tree[kMaxProcesses];  // the marked, zombies too
    const int count = list_processes(listed);
    for (int i = 0; i < count; ++i) below[i] = false;
    int in_tree = 0;
    // Marks, pass by pass, each process whose parent is marked.
    for (bool grew = true; grew;) {
        grew = false;
        for (int i = 0; i < count; ++i) {
            if (below[i]) continue;
            bool linked = listed[i].stat.parent == root;
            for (int j = 0; j < in_tree && !linked; ++j) linked = listed[i].stat.parent == tree[j];
            if (!linked) continue;
            below[i] = true;
            tree[in_tree++] = listed[i].pid;
            grew = true;
        }
    }
    int marked = 0;
    for (int i = 0; i < count; ++i) {
        if (!below[i] || !listed[i].stat.live) continue;
        found[marked++] = listed[i].pid;
        if (listed[i].stat.session != own) sessions.add(listed[i].stat.session);
    }
    return marked;
}

// Fills `found` with the live processes outside the tree in one of its
// sessions: what escaped it before it was seen whole.
int stragglers(const Sessions& sessions, pid_t* found) {
    static Listed listed[kMaxProcesses];
    const int count = list_processes(listed);
    int marked = 0;
    for (int i = 0; i < count; ++i)
        if (listed[i].stat.live && sessions.has(listed[i].stat.session)) found[marked++] = listed[i].pid;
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
// below the keeper, then kills what is left in the sessions it opened.
void end_tree(pid_t program, int ending_signal, int& program_status, bool& program_ended) {
    static pid_t found[kMaxProcesses];
    static Sessions sessions;
    sessions.count = 0;
    const pid_t own = ::getsid(0);
    const long start = now_nanoseconds();
    bool hung_up = false;
    // One scan of /proc is not one moment: a process ending while it runs
    // may hide its children, so only a second empty scan ends the wait.
    for (int empty = 0; empty < kEmptyScans;) {
        const int n = descendants(::getpid(), found, sessions, own);
        empty = n == 0 ? empty + 1 : 0;
        long waited = now_nanoseconds() - start;
        if (waited > kGraceNanoseconds + kKillNanoseconds) break;
        if (!hung_up && n > 0) {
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
    for (int n; (n = stragglers(sessions, found)) > 0;) {
        if (now_nanoseconds() - start > kGraceNanoseconds + 2 * kKillNanoseconds) break;
        for (int i = 0; i < n; ++i) ::kill(found[i], SIGKILL);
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
