#include "plat/seal.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "plat/paths.h"

// Linux has no per-user data protection service, so a random key of this
// user's, kept in the settings folder readable by the user alone, seals with
// XSalsa20-Poly1305. A sealed blob is the nonce followed by the box.

namespace plat {

namespace {

constexpr std::size_t kKeySize = crypto_secretbox_KEYBYTES;
constexpr const char* kKeyFileName = "seal.key";

using Key = std::array<unsigned char, kKeySize>;

bool read_exact(int fd, unsigned char* out, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        ssize_t got = ::read(fd, out + done, n - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool write_exact(int fd, const unsigned char* data, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        ssize_t put = ::write(fd, data + done, n - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

std::optional<Key> read_key(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    struct stat info{};
    Key key{};
    // A key others could read, or that is not this user's, is not a secret.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid() &&
              (info.st_mode & 077) == 0 && info.st_size == static_cast<off_t>(kKeySize) &&
              read_exact(fd, key.data(), kKeySize);
    ::close(fd);
    if (!ok) return std::nullopt;
    return key;
}

// The user's key, made on first use. A new key is written to a temporary file
// and linked into place, so two programs starting at once agree on one key.
std::optional<Key> user_key(bool create) {
    std::string dir = settings_dir();
    std::string path = dir + "/" + kKeyFileName;
    if (auto key = read_key(path)) return key;
    if (!create) return std::nullopt;
    std::error_code ignored;  // a folder that cannot be made fails the open below
    if (!std::filesystem::exists(dir, ignored) && std::filesystem::create_directories(dir, ignored))
        ::chmod(dir.c_str(), 0700);  // the settings folder is the user's alone
    Key key{};
    randombytes_buf(key.data(), key.size());
    std::string temporary = path + ".tmp" + std::to_string(::getpid());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::nullopt;
    bool written = write_exact(fd, key.data(), key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    bool linked = written && ::link(temporary.c_str(), path.c_str()) == 0;
    ::unlink(temporary.c_str());
    sodium_memzero(key.data(), key.size());
    if (!linked && !(written && errno == EEXIST)) return std::nullopt;
    return read_key(path);  // ours, or the one another program linked first
}

}  // namespace

std::optional<std::string> seal_data(std::string_view bytes, bool seal) {
    if (bytes.size() > UINT32_MAX) return std::nullopt;  // as on Windows, whose blobs are 32-bit
    if (sodium_init() < 0) return std::nullopt;
    auto key = user_key(seal);
    if (!key) return std::nullopt;

    std::optional<std::string> result;
    const auto* input = reinterpret_cast<const unsigned char*>(bytes.data());
    if (seal) {
        std::string out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + bytes.size(), '\0');
        auto* nonce = reinterpret_cast<unsigned char*>(out.data());
        randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
        crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, input, bytes.size(), nonce, key->data());
        result = std::move(out);
    } else if (bytes.size() >= crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        std::size_t box = bytes.size() - crypto_secretbox_NONCEBYTES;
        std::string out(box - crypto_secretbox_MACBYTES, '\0');
        if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(out.data()), input + crypto_secretbox_NONCEBYTES,
                                       box, input, key->data()) == 0 &&
            !out.empty())  // an empty result counts as nothing, as on Windows
            result = std::move(out);
    }
    sodium_memzero(key->data(), key->size());
    return result;
}

}  // namespace plat
