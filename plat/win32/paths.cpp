/*
 * Answers questions about the process and its surroundings: environment variables, process ids,
 * the folders for settings and temporary files, and how file names compare. Text is UTF-16 towards
 * Windows and narrow strings towards callers, converted by widen and narrow. The folder functions
 * for home, settings and data rest on env, and treat a variable set to nothing much like a missing
 * one.
 */
#include "plat/paths.h"

#include <windows.h>

#include <vector>

#include "plat/win32/wide.h"

namespace plat {

using win32::narrow;
using win32::widen;

std::optional<std::string> env(std::string_view name) {
    std::wstring key = widen(name);
    DWORD needed = GetEnvironmentVariableW(key.c_str(), nullptr, 0);
    if (needed == 0) {
        // Zero comes back both for a missing variable and for other cases; only this error code
        // means it is not set.
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    std::wstring value(needed, L'\0');
    DWORD n = GetEnvironmentVariableW(key.c_str(), value.data(), needed);
    // The first call counts the closing null and the second does not: for "abc" they return 4 and
    // 3, so the string is cut to its real length.
    value.resize(n);
    return narrow(value);
}

void set_env(std::string_view name, std::optional<std::string_view> value) {
    std::wstring key = widen(name);
    if (value) {
        std::wstring wide = widen(*value);
        SetEnvironmentVariableW(key.c_str(), wide.c_str());
    } else {
        // A null value removes the variable, while an empty string above keeps it as set but
        // empty.
        SetEnvironmentVariableW(key.c_str(), nullptr);
    }
}

std::uint32_t own_process_id() { return GetCurrentProcessId(); }

bool process_alive(std::uint32_t pid) {
    if (pid == 0) return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    // Being denied access proves that a process with this id exists.
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

std::expected<std::string, std::string> make_private_temp_folder(std::string_view prefix) {
    wchar_t base[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, base);
    // A result above MAX_PATH is the size that would be needed, and the buffer then holds no path.
    if (length == 0 || length > MAX_PATH) return std::unexpected(std::string("the temporary folder is not known"));
    // The user's temporary folder is the user's own; a new name each try.
    static volatile LONG counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The process id separates programs and the interlocked counter separates threads of this
        // one. Only a name already taken is worth another try; other errors end the loop.
        const std::wstring name = std::wstring(base) + win32::widen(prefix) + std::to_wstring(GetCurrentProcessId()) +
                                  L"-" + std::to_wstring(InterlockedIncrement(&counter)) + L"-" +
                                  std::to_wstring(GetTickCount64());
        if (CreateDirectoryW(name.c_str(), nullptr)) return win32::narrow(name);
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return std::unexpected(std::string("no temporary folder could be made (os error ") +
                           std::to_string(GetLastError()) + ")");
}

std::expected<std::string, std::string> user_runtime_folder() {
    wchar_t base[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, base);
    if (length == 0 || length > MAX_PATH) return std::unexpected(std::string("the temporary folder is not known"));
    std::wstring folder(base, length);
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return win32::narrow(folder);
}

std::string home_dir() {
    if (auto profile = env("USERPROFILE"); profile && !profile->empty()) return *profile;
    auto drive = env("HOMEDRIVE");
    auto path = env("HOMEPATH");
    if (drive && path) return *drive + *path;
    return {};
}

std::string user_config_base() {
    if (auto appdata = env("APPDATA"); appdata && !appdata->empty()) return *appdata;
    return ".";
}

std::optional<std::string> local_data_base() {
    if (auto local = env("LOCALAPPDATA"); local && !local->empty()) return *local;
    return std::nullopt;
}

std::string program_file_name(std::string_view name) { return std::string(name) + ".exe"; }

// Ignores case for the letters A to Z only; other bytes must match exactly.
bool file_name_starts_with(std::string_view name, std::string_view prefix) {
    if (name.size() < prefix.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(name[i]) != lower(prefix[i])) return false;
    return true;
}

bool same_file_name(std::string_view name, std::string_view other) {
    // With equal lengths, a matching prefix is the whole name.
    return name.size() == other.size() && file_name_starts_with(name, other);
}

bool same_path(std::string_view path, std::string_view other) {
    // The ordinal comparison with case ignored is the file system's own: each
    // character's upper case by the system's table, no locale's rules.
    const std::wstring a = widen(path), b = widen(other);
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

std::optional<std::string> gh_config_dir() {
    if (auto dir = env("GH_CONFIG_DIR"); dir && !dir->empty()) return *dir;
    auto appdata = env("APPDATA");
    if (!appdata || appdata->empty()) return std::nullopt;
    return *appdata + "\\GitHub CLI";
}

std::string program_path() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        // A path that doesn't fit is cut and the buffer's full size returned, so only a smaller
        // count is a whole path. Otherwise the buffer doubles, from 260 to 520 and on.
        if (n < buffer.size()) return narrow(std::wstring_view(buffer.data(), n));
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace plat
