#pragma once
// Programs planted where a system program might be looked for: copies of
// planted_program.exe (built beside the tests), which leave
// "<name>.ran" beside themselves when they run.

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/path.h"
#include "plat/paths.h"

namespace planted {

namespace fs = std::filesystem;

inline fs::path program() { return core::path_from_utf8(plat::program_path()).parent_path() / "planted_program.exe"; }

inline void plant(const fs::path& folder, const std::string& name) {
    fs::copy_file(program(), folder / name, fs::copy_options::overwrite_existing);
}

inline bool ran(const fs::path& folder, const std::string& name) { return fs::exists(folder / (name + ".ran")); }

// This process's current folder for one scope.
class InFolder {
public:
    explicit InFolder(const fs::path& folder) : before_(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(before_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path before_;
};

// Whether a process runs whose program file lies in `folder`.
inline bool runs_from(const fs::path& folder) {
    // The folder in the long form the system names program files by.
    std::wstring prefix(32768, L'\0');
    const DWORD length =
        GetLongPathNameW(fs::absolute(folder).wstring().c_str(), prefix.data(), static_cast<DWORD>(prefix.size()));
    if (length == 0 || length >= prefix.size()) return false;
    prefix.resize(length);
    if (prefix.back() != L'\\') prefix += L'\\';
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    bool found = false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (!process) continue;
        std::wstring image(32768, L'\0');
        DWORD size = static_cast<DWORD>(image.size());
        if (QueryFullProcessImageNameW(process, 0, image.data(), &size)) {
            image.resize(size);
            found = CompareStringOrdinal(image.c_str(), static_cast<int>(std::min(image.size(), prefix.size())),
                                         prefix.c_str(), static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
        }
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    return found;
}

// A planted copy that a call started has, by the time the call returns,
// either marked that it ran or still runs: once none runs from `folder`,
// the marks tell all. False when one still runs after 20 seconds.
inline bool none_runs_from(const fs::path& folder) {
    for (int i = 0; i < 2000; ++i) {
        if (!runs_from(folder)) return true;
        Sleep(10);
    }
    return false;
}

}  // namespace planted
