#include "plat/instance.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>

#include "plat/linux/sdl.h"
#include "plat/paths.h"
#include "plat/threadname.h"

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;

// A second start hands over or gives up within this time.
constexpr auto handover_deadline = std::chrono::seconds(5);
constexpr auto attempt_pause = std::chrono::milliseconds(100);
// The first instance gives each caller this long, from accept, for its request.
constexpr auto connection_deadline = std::chrono::seconds(5);
// Callers served at once; more are closed at once.
constexpr int max_live_callers = 32;
constexpr char show_request[] = "show\n";
constexpr char show_answer[] = "ok\n";

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Fd& operator=(Fd&&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// A folder only this user can enter: the runtime folder, else one under /tmp
// that we create (or find) with mode 0700 and our own user as owner.
std::optional<std::string> private_folder() {
    if (auto runtime = env("XDG_RUNTIME_DIR"); runtime && !runtime->empty() && (*runtime)[0] == '/') {
        struct stat st {};
        if (::stat(runtime->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return *runtime;
    }
    std::string dir = "/tmp/tessaloo-" + std::to_string(::getuid());
    ::mkdir(dir.c_str(), 0700);
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return std::nullopt;
    return dir;
}

bool fill_address(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool peer_is_this_user(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == ::getuid();
}

// Reads up to and with the first line feed, or `size` bytes, by `deadline`.
bool read_line_by(int fd, char* buffer, std::size_t size, std::size_t& got, Clock::time_point deadline) {
    got = 0;
    while (got < size) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        ssize_t n = ::read(fd, buffer + got, size - got);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return got > 0;
        got += static_cast<std::size_t>(n);
        if (std::memchr(buffer, '\n', got)) return true;
    }
    return true;
}

std::atomic<int> live_callers{0};

void answer(int client) {
    plat::name_this_thread("instance-call");
    Fd guard(client);
    const auto deadline = Clock::now() + connection_deadline;
    char buffer[16];
    std::size_t got = 0;
    if (peer_is_this_user(client) && read_line_by(client, buffer, sizeof buffer, got, deadline) &&
        std::string_view(buffer, got) == show_request) {
        SDL_Event e{};
        e.type = sdl::show_event_type();
        SDL_PushEvent(&e);
        ssize_t ignored = ::send(client, show_answer, sizeof show_answer - 1, MSG_NOSIGNAL);
        (void)ignored;
    }
    --live_callers;
}

// Each caller is answered on a thread of its own, so a caller that sends
// nothing holds up no other.
void serve(int listener) {
    plat::name_this_thread("instance");
    for (;;) {
        int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EBADF || errno == EINVAL || errno == ENOTSOCK) return;
            std::this_thread::sleep_for(attempt_pause);  // out of descriptors: wait, go on
            continue;
        }
        if (live_callers.fetch_add(1) >= max_live_callers) {
            --live_callers;
            ::close(client);
            continue;
        }
        try {
            std::thread(answer, client).detach();
        } catch (const std::system_error&) {
            --live_callers;
            ::close(client);
        }
    }
}

enum class Knock { Answered, NobodyThere, Refused };

// Asks a running instance to show itself, giving up at `deadline`. The
// socket does not block: a blocking connect to a full queue of callers
// would wait for ever, this one fails (EAGAIN) and the start tries again.
Knock knock(const sockaddr_un& address, Clock::time_point deadline) {
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) return Knock::Refused;
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return errno == ENOENT || errno == ECONNREFUSED ? Knock::NobodyThere : Knock::Refused;
    if (!peer_is_this_user(fd.get())) return Knock::Refused;
    if (::send(fd.get(), show_request, sizeof show_request - 1, MSG_NOSIGNAL) < 0) return Knock::Refused;
    char buffer[8];
    std::size_t got = 0;
    if (!read_line_by(fd.get(), buffer, sizeof buffer, got, deadline)) return Knock::Refused;
    return std::string_view(buffer, got) == show_answer ? Knock::Answered : Knock::Refused;
}

// A full queue of callers (EAGAIN) still means someone listens.
bool someone_listens(const sockaddr_un& address) {
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) return false;
    return ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 || errno == EAGAIN;
}

// Binds the instance socket; a file left behind by an instance that ended is
// replaced. False when another process holds it.
std::optional<int> claim(const std::string& path, const sockaddr_un& address) {
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) return std::nullopt;
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EADDRINUSE) return std::nullopt;
        if (someone_listens(address)) return std::nullopt;
        ::unlink(path.c_str());
        if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return std::nullopt;
    }
    if (::listen(fd.get(), SOMAXCONN) != 0) return std::nullopt;
    return fd.release();
}

// The socket file this process bound, removed when the program ends: on
// Windows the named mutex goes with the process, and a file left in the
// runtime folder would be the Linux build's own litter. Only the process
// that bound it removes it (a child started by fork never does), and only
// while the file is still that socket.
struct BoundSocket {
    std::string path;
    pid_t owner = 0;
    dev_t device = 0;
    ino_t inode = 0;
};
BoundSocket bound_socket;

void remove_bound_socket() {
    if (bound_socket.path.empty() || ::getpid() != bound_socket.owner) return;
    struct stat now {};
    if (::lstat(bound_socket.path.c_str(), &now) != 0) return;
    if (S_ISSOCK(now.st_mode) && now.st_dev == bound_socket.device && now.st_ino == bound_socket.inode)
        ::unlink(bound_socket.path.c_str());
}

void remember_bound_socket(const std::string& path) {
    struct stat bound {};
    if (::lstat(path.c_str(), &bound) != 0) return;
    bound_socket = {path, ::getpid(), bound.st_dev, bound.st_ino};
    std::atexit(remove_bound_socket);
}

}  // namespace

std::string instance_name() { return instance_name_for(program_path()); }

bool ensure_single_instance() {
    std::optional<std::string> folder = private_folder();
    if (!folder) return false;
    const std::string path = *folder + "/" + instance_name() + ".sock";
    sockaddr_un address{};
    if (!fill_address(path, address)) return false;

    const auto deadline = Clock::now() + handover_deadline;
    while (Clock::now() < deadline) {
        switch (knock(address, deadline)) {
            case Knock::Answered: return true;
            case Knock::NobodyThere:
                if (std::optional<int> listener = claim(path, address)) {
                    // The first instance's requests arrive as events; a later
                    // start never needs the event queue.
                    sdl::ensure_events();
                    remember_bound_socket(path);
                    std::thread(serve, *listener).detach();
                    return false;
                }
                break;  // another start claimed it first: knock again
            case Knock::Refused: break;  // the first one is still starting
        }
        std::this_thread::sleep_for(attempt_pause);
    }
    return false;
}

}  // namespace plat
