#include "plat/zenpipe.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "plat/paths.h"

namespace plat {
namespace {

// The folder of the socket: XDG_RUNTIME_DIR is private to the user by its
// own rules; the /tmp fallback is accepted only when it is ours and 0700.
std::string socket_folder() {
    if (auto runtime = env("XDG_RUNTIME_DIR"); runtime && !runtime->empty() && (*runtime)[0] == '/') return *runtime;
    return "/tmp/tessaloo-" + std::to_string(::getuid());
}

bool folder_is_private(const std::string& folder) {
    if (auto runtime = env("XDG_RUNTIME_DIR"); runtime && !runtime->empty() && folder == *runtime) return true;
    struct stat info;
    if (::lstat(folder.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 0777) == 0700;
}

// The /tmp fallback folder is made here when missing, for this user only.
bool make_private_folder(const std::string& folder) {
    if (folder_is_private(folder)) return true;
    if (::mkdir(folder.c_str(), 0700) != 0) return false;
    return folder_is_private(folder);
}

bool peer_is_this_user(int fd) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof(peer)) return false;
    return peer.uid == ::getuid();
}

// The server's thread lives as long as the program, which ends without
// stopping it: its socket is removed when the process exits.
class SocketsToRemove {
public:
    void add(const std::string& path) {
        std::lock_guard lock(mutex_);
        paths_.push_back(path);
    }
    void remove(const std::string& path) {
        std::lock_guard lock(mutex_);
        std::erase(paths_, path);
    }
    ~SocketsToRemove() {
        for (const std::string& path : paths_) ::unlink(path.c_str());
    }

private:
    std::mutex mutex_;
    std::vector<std::string> paths_;
};

SocketsToRemove& sockets_to_remove() {
    static SocketsToRemove sockets;
    return sockets;
}

std::string read_message(int fd) {
    std::string message;
    char piece[kZenPipePiece];
    while (message.size() <= kZenPipeLimit) {
        ssize_t got = ::recv(fd, piece, sizeof(piece), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        message.append(piece, static_cast<std::size_t>(got));
    }
    return message;
}

}  // namespace

std::string zen_pipe_name(std::string_view suffix) { return socket_folder() + "/tessaloo-zen-" + std::string(suffix); }

ZenSend zen_pipe_send(std::string_view suffix, std::string_view line) {
    std::string folder = socket_folder();
    if (!folder_is_private(folder)) return ZenSend::NoPipe;
    std::string path = zen_pipe_name(suffix);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) return ZenSend::NoPipe;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return ZenSend::NoPipe;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        int error = errno;
        ::close(fd);
        return error == EAGAIN ? ZenSend::Busy : ZenSend::NoPipe;
    }
    (void)::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
    ::close(fd);
    return ZenSend::Sent;
}

std::string serve_zen_pipe(std::string_view suffix, const std::function<bool(std::string_view)>& on_message) {
    const std::string folder = socket_folder();
    if (!make_private_folder(folder)) return "the folder " + folder + " is not private to this user";
    const std::string path = zen_pipe_name(suffix);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) return "the pipe's path is too long: " + path;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return std::strerror(errno);
    // A socket left at our name by an earlier process of the same id is stale.
    ::unlink(path.c_str());
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::chmod(path.c_str(), 0600) != 0 || ::listen(listener, 8) != 0) {
        std::string reason = std::strerror(errno);
        ::close(listener);
        ::unlink(path.c_str());
        return reason;
    }
    sockets_to_remove().add(path);
    for (;;) {
        int writer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (writer < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            std::string reason = std::strerror(errno);
            ::close(listener);
            ::unlink(path.c_str());
            sockets_to_remove().remove(path);
            return reason;
        }
        bool go_on = true;
        if (peer_is_this_user(writer)) {
            std::string message = read_message(writer);
            go_on = on_message(message);
        }
        ::close(writer);
        if (!go_on) break;
    }
    ::close(listener);
    ::unlink(path.c_str());
    sockets_to_remove().remove(path);
    return {};
}

}  // namespace plat
