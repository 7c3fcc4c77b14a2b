#include "plat/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace plat {

namespace {

std::string error_text() { return std::strerror(errno); }

// Far past the longest target the system stores (PATH_MAX).
constexpr std::size_t kMaxLinkTarget = 64 * 1024;

ReadFailure read_failure(int code) {
    if (code == ENOENT || code == ENOTDIR) return {ReadRefusal::missing, {}};
    if (code == EISDIR) return {ReadRefusal::folder, {}};
    if (code == ENXIO) return {ReadRefusal::not_regular, {}};  // a socket, or a device with no driver
    return {ReadRefusal::failed, std::strerror(code)};
}

std::optional<ReadRefusal> refusal_of(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return ReadRefusal::folder;
    if (!S_ISREG(info.st_mode)) return ReadRefusal::not_regular;
    return std::nullopt;
}

}  // namespace

std::expected<std::string, ReadFailure> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
    // Looked at before the open, so that no device is ever opened (some act
    // on an open), and again on what was opened, which may have been swapped.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::unexpected(read_failure(errno));
    if (auto refused = refusal_of(info)) return std::unexpected(ReadFailure{*refused, {}});
    // O_NONBLOCK: a pipe put there in between opens at once instead of
    // waiting for a writer; it changes nothing for a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(read_failure(errno));
    auto done = [fd](std::expected<std::string, ReadFailure> result) {
        ::close(fd);
        return result;
    };
    if (::fstat(fd, &info) != 0) return done(std::unexpected(read_failure(errno)));
    if (auto refused = refusal_of(info)) return done(std::unexpected(ReadFailure{*refused, {}}));
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size > max_bytes) return done(std::unexpected(ReadFailure{ReadRefusal::too_large, {}}));
    std::string bytes;
    bytes.reserve(size);
    // The size may be stale (a file that grows, or one of the system's that
    // tells none): read to the end, never past the limit.
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return done(std::unexpected(read_failure(errno)));
        if (got == 0) break;
        if (static_cast<std::size_t>(got) > max_bytes - bytes.size())
            return done(std::unexpected(ReadFailure{ReadRefusal::too_large, {}}));
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return done(std::move(bytes));
}

std::expected<void, std::string> write_new_file(const std::filesystem::path& path, std::string_view bytes,
                                                std::optional<std::filesystem::perms> mode) {
    // Without a mode the umask shapes the usual 0666; with one the file is
    // made private first and given that mode once written.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode ? 0600 : 0666);
    if (fd < 0) return std::unexpected(error_text());
    auto fail = [&]() -> std::expected<void, std::string> {
        std::string message = error_text();
        ::close(fd);
        ::unlink(path.c_str());
        return std::unexpected(message);
    };
    while (!bytes.empty()) {
        ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return fail();
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    if (mode && ::fchmod(fd, static_cast<mode_t>(*mode) & 07777) != 0) return fail();
    if (::fsync(fd) != 0) return fail();
    if (::close(fd) != 0) {
        std::string message = error_text();
        ::unlink(path.c_str());
        return std::unexpected(message);
    }
    return {};
}

void sync_folder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool is_link(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::expected<std::optional<std::filesystem::path>, std::string> read_link(const std::filesystem::path& path) {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t got = ::readlink(path.c_str(), target.data(), target.size());
        if (got < 0) {
            // Not a link, nothing there, or a file where a folder was expected.
            if (errno == EINVAL || errno == ENOENT || errno == ENOTDIR) return std::nullopt;
            return std::unexpected(error_text());
        }
        if (static_cast<std::size_t>(got) < target.size()) {
            target.resize(static_cast<std::size_t>(got));
            return std::filesystem::path(target);
        }
        if (target.size() >= kMaxLinkTarget) return std::unexpected(std::string("the link's target is too long"));
        target.resize(target.size() * 2);  // it may not have fitted
    }
}

bool file_names_fold_case() { return false; }

std::expected<void, std::string> make_private_folder(const std::filesystem::path& path) {
    if (::mkdir(path.c_str(), 0700) != 0) return std::unexpected(error_text());
    return {};
}

std::expected<bool, std::string> make_file_private(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::unexpected(error_text());
    if ((info.st_mode & 077) == 0) return false;
    if (::chmod(path.c_str(), info.st_mode & 07700) != 0) return std::unexpected(error_text());
    return true;
}

}  // namespace plat
