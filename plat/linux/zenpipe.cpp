#include "plat/zenpipe.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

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

}  // namespace plat
