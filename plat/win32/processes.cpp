#include "plat/processes.h"

#include <windows.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <cwchar>
#include <string_view>
#include <vector>

#include "plat/win32/lookup.h"
#include "plat/win32/wide.h"

namespace plat {

namespace {

// The process information class that gives the command line (Windows 8.1
// and later); winternl.h does not name it.
constexpr int kCommandLineInformation = 60;
constexpr ULONG kCommandLineBuffer = 32 * 1024;

using QueryProcess = LONG(WINAPI*)(HANDLE, int, PVOID, ULONG, PULONG);

QueryProcess query_process() {
    static const QueryProcess query = win32::loaded_function<QueryProcess>(L"ntdll.dll", "NtQueryInformationProcess");
    return query;
}

}  // namespace

std::vector<ProcessEntry> list_processes() {
    std::vector<ProcessEntry> out;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return out;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        // A name that fills the whole field has no terminating zero.
        const std::wstring_view name(entry.szExeFile, wcsnlen(entry.szExeFile, MAX_PATH));
        out.push_back({entry.th32ProcessID, win32::narrow(name), entry.th32ParentProcessID});
    }
    CloseHandle(snapshot);
    return out;
}

// The system's process snapshot has no list of a process's children: the
// whole list, which the caller walks from the root.
std::vector<ProcessEntry> list_process_family(std::uint32_t) { return list_processes(); }

std::optional<std::string> process_command_line(std::uint32_t id) {
    const QueryProcess query = query_process();
    if (!query) return std::nullopt;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!process) return std::nullopt;
    // The answer is a UNICODE_STRING whose characters follow it in the buffer.
    std::vector<unsigned char> buffer(kCommandLineBuffer);
    ULONG length = 0;
    const LONG status = query(process, kCommandLineInformation, buffer.data(), kCommandLineBuffer, &length);
    CloseHandle(process);
    // Any status but success (a warning too) leaves the buffer unfilled.
    if (status != 0 || length < sizeof(UNICODE_STRING)) return std::nullopt;
    const auto* line = reinterpret_cast<const UNICODE_STRING*>(buffer.data());
    const auto* first = reinterpret_cast<const unsigned char*>(line->Buffer);
    if (!line->Buffer || first < buffer.data() || first + line->Length > buffer.data() + buffer.size())
        return std::nullopt;
    return win32::narrow(std::wstring_view(line->Buffer, line->Length / sizeof(wchar_t)));
}

}  // namespace plat
