/*
 * Answers where the program's files belong and which environment and process it runs in. The
 * folder lookups read variables through env, which shares one lock with set_env and with the code
 * that starts programs. Settings that are unset or unusable fall back step by step, from XDG
 * variables to the home folder.
 */
#include "plat/paths.h"

#include <errno.h>
#include <pwd.h>
#include <signal.h>
#include <string.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "plat/linux/envlock.h"

namespace plat {

std::mutex& environment_lock() {
    static std::mutex lock;
    return lock;
}

// The value is copied while the lock is held, since a later setenv or unsetenv may invalidate the
// pointer getenv gives. The lock is not recursive, so a caller must not hold it already.
std::optional<std::string> env(std::string_view name) {
    std::lock_guard hold(environment_lock());
    const char* value = ::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

void set_env(std::string_view name, std::optional<std::string_view> value) {
    std::string key(name);
    std::lock_guard hold(environment_lock());
    if (value)
        ::setenv(key.c_str(), std::string(*value).c_str(), 1);
    else
        ::unsetenv(key.c_str());
}

std::uint32_t own_process_id() { return static_cast<std::uint32_t>(::getpid()); }

bool process_alive(std::uint32_t pid) {
    // kill gives 0 and negative numbers a wider meaning: 0 is the caller's own process group, and
    // 4294967295 would become -1, all processes.
    if (pid == 0 || pid > static_cast<std::uint32_t>(INT32_MAX)) return false;
    // Signal 0 only checks. EPERM means the process exists but belongs to someone else.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::expected<std::string, std::string> make_private_temp_folder(std::string_view prefix) {
    std::string base = env("TMPDIR").value_or("");
    if (base.empty() || base.front() != '/') base = "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string pattern = base + "/" + std::string(prefix) + "XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable, zero-terminated buffer.
    std::vector<char> text(pattern.begin(), pattern.end());
    text.push_back('\0');
    if (!::mkdtemp(text.data())) return std::unexpected(std::string(strerror(errno)));  // made with mode 0700
    return std::string(text.data());
}

std::expected<std::string, std::string> user_runtime_folder() {
    if (auto runtime = env("XDG_RUNTIME_DIR"); runtime && !runtime->empty() && (*runtime)[0] == '/') {
        struct stat info {};
        if (::stat(runtime->c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return *runtime;
    }
    const std::string folder = "/tmp/tessaloo-" + std::to_string(::getuid());
    // A folder left from an earlier run is fine here; the checks below decide whether it is used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(std::string(strerror(errno)));
    struct stat info {};
    // lstat does not follow a symbolic link, so a link under this name fails the folder check.
    // Mode 0750 fails too, as 0750 & 077 is 050.
    if (::lstat(folder.c_str(), &info) != 0) return std::unexpected(std::string(strerror(errno)));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        return std::unexpected(folder + " is not a folder of this user's alone");
    return folder;
}

std::string home_dir() {
    if (auto home = env("HOME"); home && !home->empty()) return *home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

std::string user_config_base() {
    // XDG asks that a relative XDG_CONFIG_HOME be ignored.
    if (auto xdg = env("XDG_CONFIG_HOME"); xdg && !xdg->empty() && (*xdg)[0] == '/') return *xdg;
    std::string home = home_dir();
    // "." stands for no home folder; gh_config_dir tests for exactly this value.
    if (home.empty()) return ".";
    return home + "/.config";
}

std::optional<std::string> local_data_base() {
    // A relative XDG_DATA_HOME is ignored, as for the configuration folder.
    if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty() && (*xdg)[0] == '/') return *xdg;
    std::string home = home_dir();
    if (home.empty()) return std::nullopt;
    return home + "/.local/share";
}

std::string program_file_name(std::string_view name) { return std::string(name); }

bool file_name_starts_with(std::string_view name, std::string_view prefix) { return name.starts_with(prefix); }
bool same_file_name(std::string_view name, std::string_view other) { return name == other; }
bool same_path(std::string_view path, std::string_view other) { return path == other; }

std::optional<std::string> gh_config_dir() {
    if (auto dir = env("GH_CONFIG_DIR"); dir && !dir->empty()) return *dir;
    std::string base = user_config_base();
    if (base == ".") return std::nullopt;
    return base + "/gh";
}

std::string program_path() {
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        // readlink does not report a cut-off path. A full buffer may hold one, so it doubles, 4096
        // to 8192, until the result is shorter than the buffer.
        if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace plat
