/*
 * Wraps Windows handles for files, pipes, the standard streams and child processes, and starts
 * programs with a chosen environment, command line and set of streams. Stream and Child each own
 * one handle, with -1 meaning none, and moving one empties its source. Failures come back as a
 * SysError built from the system's error code. Handles made here are not inheritable;
 * start_process makes inheritable copies just for the child and closes them afterwards. The Child
 * it returns is then waited for, polled or terminated.
 */
#include "plat/launch.h"

#include <windows.h>

#include <algorithm>
#include <map>

#include "plat/cmdline.h"
#include "plat/paths.h"
#include "plat/win32/program_lookup.h"
#include "plat/win32/start.h"
#include "plat/win32/wide.h"

namespace plat {
namespace {

using win32::narrow;
using win32::widen;

// Builds the text from the system's message without its line end and full stop. Code 2 gives "The
// system cannot find the file specified (os error 2)" on an English system and sets `missing`.
// is_broken_pipe searches for this exact suffix, so the two must change together.
SysError error_from(DWORD code) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the call stores a pointer to its own buffer in `text`, hence the cast
    // and the LocalFree. IGNORE_INSERTS leaves placeholders such as %1 alone, as there are no
    // arguments to fill them.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = n && text ? narrow(std::wstring_view(text, n)) : "system error";
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' ||
                                message.back() == '.'))
        message.pop_back();
    SysError error;
    error.message = message + " (os error " + std::to_string(code) + ")";
    error.missing = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
    return error;
}

HANDLE as_handle(std::intptr_t raw) { return reinterpret_cast<HANDLE>(raw); }
std::intptr_t as_raw(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

DWORD std_id(StdStream which) {
    switch (which) {
        case StdStream::Input: return STD_INPUT_HANDLE;
        case StdStream::Output: return STD_OUTPUT_HANDLE;
        default: return STD_ERROR_HANDLE;
    }
}

std::expected<Stream, SysError> open_file(std::string_view path, DWORD access, DWORD disposition) {
    // Sharing everything lets other programs read, write, rename or delete the file while this
    // handle is open.
    HANDLE handle = CreateFileW(widen(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::unexpected(error_from(GetLastError()));
    return Stream(as_raw(handle));
}

// The copy has the same access, isn't inheritable, and can be closed without affecting the source.
std::expected<Stream, SysError> duplicate_handle(HANDLE source) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), source, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return std::unexpected(error_from(GetLastError()));
    return Stream(as_raw(copy));
}

// The file to start. A bare name is looked up where the system looks, but
// for the current folder (where a planted copy could stand in): the system
// folder, the Windows folder, then PATH, with ".exe" added to a name without
// an extension. Without `search_path` too: the system would take a bare
// name as a file of the current folder.
std::expected<std::wstring, SysError> program_to_start(const LaunchPlan& plan) {
    std::wstring program = widen(plan.program);
    // A name with a path is returned as it is, without checking that the file exists; a wrong one
    // shows up as an error when the process is started.
    if (!win32::is_bare_program_name(program)) return program;
    const std::wstring folders =
        win32::system_folder() + L";" + win32::windows_folder() + L";" + widen(env("PATH").value_or(""));
    if (auto found = win32::find_program(program, folders, L".EXE")) return *found;
    return std::unexpected(error_from(ERROR_FILE_NOT_FOUND));
}

}  // namespace

// Call it straight after the failing system call, before another one overwrites the thread's error
// code.
SysError last_system_error() { return error_from(GetLastError()); }

Stream& Stream::operator=(Stream&& other) noexcept {
    if (this != &other) {
        close();
        raw_ = std::exchange(other.raw_, -1);
    }
    return *this;
}

// Resetting to -1 makes a second close, or the destructor after a close, do nothing.
void Stream::close() {
    if (raw_ != -1) CloseHandle(as_handle(raw_));
    raw_ = -1;
}

std::expected<Pipe, SysError> make_pipe() {
    HANDLE read = nullptr, write = nullptr;
    // Without security attributes neither end is inheritable, so a child gets an end only through
    // the copies start_process makes.
    if (!CreatePipe(&read, &write, nullptr, 0)) return std::unexpected(error_from(GetLastError()));
    return Pipe{Stream(as_raw(read)), Stream(as_raw(write))};
}

std::expected<Stream, SysError> open_for_reading(std::string_view path) {
    return open_file(path, GENERIC_READ, OPEN_EXISTING);
}

std::expected<Stream, SysError> open_for_writing(std::string_view path, bool append) {
    // CREATE_ALWAYS empties an existing file, while OPEN_ALWAYS below keeps its content; both
    // create a missing one.
    if (!append) return open_file(path, GENERIC_WRITE, CREATE_ALWAYS);
    // FILE_APPEND_DATA without FILE_WRITE_DATA: every write lands at the end.
    return open_file(path, FILE_APPEND_DATA | SYNCHRONIZE, OPEN_ALWAYS);
}

// Opened for reading only, so it suits a child's input, where it gives an immediate end, and not
// its output.
std::expected<Stream, SysError> open_null_device() { return open_file("NUL", GENERIC_READ, OPEN_EXISTING); }

std::expected<Stream, SysError> duplicate(const Stream& stream) { return duplicate_handle(as_handle(stream.raw())); }

std::expected<Stream, SysError> duplicate_std(StdStream which) { return duplicate_handle(GetStdHandle(std_id(which))); }

std::expected<void, SysError> write_std(StdStream which, std::string_view bytes) {
    HANDLE handle = GetStdHandle(std_id(which));
    DWORD mode = 0;
    // GetConsoleMode succeeds only for a console. There the text goes out as UTF-16, independent
    // of the console's code page; a file or pipe gets the bytes unchanged.
    if (GetConsoleMode(handle, &mode)) {
        std::wstring text = widen(bytes);
        std::wstring_view rest = text;
        // A write may take only part of the text, so the rest is offered again. `written` counts
        // UTF-16 units here and bytes in the loop below.
        while (!rest.empty()) {
            DWORD written = 0;
            if (!WriteConsoleW(handle, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr))
                return std::unexpected(error_from(GetLastError()));
            rest.remove_prefix(written);
        }
        return {};
    }
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
            return std::unexpected(error_from(GetLastError()));
        bytes.remove_prefix(written);
    }
    return {};
}

std::expected<std::size_t, SysError> read_stream(const Stream& stream, char* buffer, std::size_t size) {
    DWORD got = 0;
    if (!ReadFile(as_handle(stream.raw()), buffer, static_cast<DWORD>(size), &got, nullptr)) {
        DWORD code = GetLastError();
        // Reading from a pipe whose write ends are all closed fails with ERROR_BROKEN_PIPE. That
        // is the normal end of the data, so it is reported as 0 bytes like the end of a file.
        if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
        return std::unexpected(error_from(code));
    }
    return got;
}

std::expected<std::size_t, SysError> read_std_input(char* buffer, std::size_t size) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD got = 0;
    if (!ReadFile(input, buffer, static_cast<DWORD>(size), &got, nullptr)) {
        DWORD code = GetLastError();
        if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
        return std::unexpected(error_from(code));
    }
    // On a console a line that starts with Ctrl+Z ends the input, as it does
    // for the system's own programs.
    DWORD mode = 0;
    // The whole line is dropped, not just its first character. The console test keeps a file or
    // pipe that happens to begin with this byte readable.
    if (got > 0 && buffer[0] == '\x1a' && GetConsoleMode(input, &mode)) return 0;
    return got;
}

bool is_console(StdStream which) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(std_id(which)), &mode) != 0;
}

// Nothing to switch off: Windows has no SIGPIPE, and a write to a closed pipe simply returns an
// error.
void report_broken_pipes_as_errors() {}

// SysError has no field for this, so the code is read back from the message suffix. The opening
// bracket is part of the match, so "(os error 1109)" isn't taken for 109. ERROR_NO_DATA is what a
// write can get while the pipe is being closed.
bool is_broken_pipe(const SysError& error) {
    return error.message.ends_with("(os error " + std::to_string(ERROR_BROKEN_PIPE) + ")") ||
           error.message.ends_with("(os error " + std::to_string(ERROR_NO_DATA) + ")");
}

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        if (raw_ != -1) CloseHandle(as_handle(raw_));
        raw_ = std::exchange(other.raw_, -1);
    }
    return *this;
}

Child::~Child() {
    if (raw_ != -1) CloseHandle(as_handle(raw_));
}

// Success closes the handle and empties the object, so the exit code can be collected once and a
// later call returns an error. A failure keeps the handle.
std::expected<std::int32_t, SysError> Child::wait() {
    if (raw_ == -1) return std::unexpected(SysError{"no process to wait for", false});
    HANDLE process = as_handle(raw_);
    if (WaitForSingleObject(process, INFINITE) == WAIT_FAILED) return std::unexpected(error_from(GetLastError()));
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code)) return std::unexpected(error_from(GetLastError()));
    CloseHandle(process);
    raw_ = -1;
    // Codes above the signed range turn negative: 0xC0000005, an access violation, becomes
    // -1073741819.
    return static_cast<std::int32_t>(code);
}

std::expected<std::optional<std::int32_t>, SysError> Child::try_wait() {
    if (raw_ == -1) return std::unexpected(SysError{"no process to wait for", false});
    HANDLE process = as_handle(raw_);
    // A zero timeout only polls. Asking the wait, and not the exit code, whether the process still
    // runs matters because a process may itself exit with 259, the value of STILL_ACTIVE.
    DWORD waited = WaitForSingleObject(process, 0);
    if (waited == WAIT_FAILED) return std::unexpected(error_from(GetLastError()));
    if (waited == WAIT_TIMEOUT) return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code)) return std::unexpected(error_from(GetLastError()));
    CloseHandle(process);
    raw_ = -1;
    return static_cast<std::int32_t>(code);
}

// Waits without collecting: the handle stays open, so wait() or try_wait() can still fetch the
// exit code.
std::expected<void, SysError> Child::wait_ended() const {
    if (raw_ == -1) return std::unexpected(SysError{"no process to wait for", false});
    if (WaitForSingleObject(as_handle(raw_), INFINITE) == WAIT_FAILED) return std::unexpected(error_from(GetLastError()));
    return {};
}

// An empty object counts as ended, so a loop that polls this stops after the code was collected.
bool Child::has_ended() const {
    if (raw_ == -1) return true;
    return WaitForSingleObject(as_handle(raw_), 0) == WAIT_OBJECT_0;
}

// Only requests the end, with exit code 1. The handle stays open, and the process may still be
// running for a moment after the call returns.
void Child::terminate() {
    if (raw_ != -1) TerminateProcess(as_handle(raw_), 1);
}

std::vector<std::pair<std::string, std::string>> environment() {
    std::vector<std::pair<std::string, std::string>> out;
    wchar_t* block = GetEnvironmentStringsW();
    if (!block) return out;
    // The block is a run of null-terminated strings closed by an empty one, so each step skips the
    // text and its null.
    for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
        std::wstring_view text(entry);
        // Entries such as "=C:=C:\" hold a drive's folder, not a variable.
        std::size_t eq = text.find(L'=', 1);
        if (text[0] == L'=' || eq == std::wstring_view::npos) continue;
        out.emplace_back(narrow(text.substr(0, eq)), narrow(text.substr(eq + 1)));
    }
    FreeEnvironmentStringsW(block);
    return out;
}

std::expected<Child, SysError> start_process(const LaunchPlan& plan, const ChildStreams& streams) {
    // The environment block: ours with the changes applied, names compared
    // without regard to case, sorted as Windows expects.
    std::map<std::wstring, std::pair<std::wstring, std::wstring>> env;
    // Folds only a to z, by subtracting 32, so "Path" and "PATH" share the key "PATH". Folding to
    // upper case also affects the sort: "_" comes after the letters, where lower-case keys would
    // put it before them.
    const auto key_of = [](const std::wstring& name) {
        std::wstring key = name;
        for (wchar_t& c : key)
            if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
        return key;
    };
    for (auto& [name, value] : environment()) {
        std::wstring wide = widen(name);
        env[key_of(wide)] = {wide, widen(value)};
    }
    // A change replaces both the value and the spelling of the name. A missing value removes the
    // variable, which differs from an empty one that sets it to nothing.
    for (const auto& [name, value] : plan.env) {
        std::wstring wide = widen(name);
        if (value)
            env[key_of(wide)] = {wide, widen(*value)};
        else
            env.erase(key_of(wide));
    }
    std::wstring block;
    // The map iterates in key order, which gives the sorting. Variables A=1 and B=2 become "A=1",
    // null, "B=2", null, and one more null that ends the block.
    for (const auto& [key, entry] : env) {
        block += entry.first + L"=" + entry.second;
        block += L'\0';
    }
    block += L'\0';

    auto located = program_to_start(plan);
    if (!located) return std::unexpected(located.error());
    const std::wstring& program = *located;
    // The quoting that CommandLineToArgvW and the C run-time reverse.
    std::wstring line = widen(quote_command_word(plan.program));
    // A raw tail is passed on without quoting and replaces the argument list, for programs that
    // read their command line by rules of their own.
    if (plan.raw_command_tail) {
        line += L' ';
        line += widen(*plan.raw_command_tail);
    } else {
        for (const std::string& arg : plan.args) {
            line += L' ';
            line += widen(quote_command_word(arg));
        }
    }

    // Only the three chosen handles are inherited, made inheritable on
    // copies so that the shell's own handles stay private.
    HANDLE chosen[3] = {
        streams.input ? as_handle(streams.input->raw()) : GetStdHandle(STD_INPUT_HANDLE),
        streams.output ? as_handle(streams.output->raw()) : GetStdHandle(STD_OUTPUT_HANDLE),
        streams.error ? as_handle(streams.error->raw()) : GetStdHandle(STD_ERROR_HANDLE),
    };
    HANDLE inheritable[3] = {nullptr, nullptr, nullptr};
    std::vector<HANDLE> list;
    for (int i = 0; i < 3; ++i) {
        // A process without a console can have no standard handles; the child then gets null for
        // that stream.
        if (!chosen[i] || chosen[i] == INVALID_HANDLE_VALUE) continue;
        if (DuplicateHandle(GetCurrentProcess(), chosen[i], GetCurrentProcess(), &inheritable[i], 0, TRUE,
                            DUPLICATE_SAME_ACCESS)) {
            if (std::find(list.begin(), list.end(), inheritable[i]) == list.end()) list.push_back(inheritable[i]);
        } else {
            inheritable[i] = nullptr;
        }
    }
    const auto close_copies = [&] {
        for (HANDLE h : inheritable)
            if (h) CloseHandle(h);
    };

    SIZE_T attribute_size = 0;
    // This call is meant to fail: it only reports how many bytes a list with one attribute needs.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &attribute_size);
    std::vector<char> attribute_storage(attribute_size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attribute_storage.data());
    // The attribute keeps a pointer to the elements of `list` and not a copy, so `list` must
    // neither change nor go away until the process is created. Without the attribute, inheritance
    // is turned off altogether below, so other inheritable handles can't slip into the child.
    bool have_list = !list.empty() && InitializeProcThreadAttributeList(attributes, 1, 0, &attribute_size) &&
                     UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, list.data(),
                                               list.size() * sizeof(HANDLE), nullptr, nullptr);

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = inheritable[0];
    startup.StartupInfo.hStdOutput = inheritable[1];
    startup.StartupInfo.hStdError = inheritable[2];
    if (have_list) startup.lpAttributeList = attributes;

    PROCESS_INFORMATION info{};
    // Windows may write to the command line while it starts a process, so it gets a writable
    // buffer with its own terminating null.
    std::vector<wchar_t> command(line.begin(), line.end());
    command.push_back(L'\0');
    // The environment block is UTF-16; without the Unicode flag it would be read as ANSI text.
    DWORD flags = CREATE_UNICODE_ENVIRONMENT | (have_list ? EXTENDED_STARTUPINFO_PRESENT : 0);
    BOOL ok = win32::create_process(program.c_str(), command.data(), have_list ? TRUE : FALSE, flags, block.data(),
                                    nullptr, &startup.StartupInfo, &info);
    // Saved before the clean-up calls, which may overwrite the thread's last error.
    DWORD error = ok ? 0 : GetLastError();
    if (have_list) DeleteProcThreadAttributeList(attributes);
    // Needed on success too: a copy of a pipe's write end left open here would keep its reader
    // from ever seeing the end.
    close_copies();
    if (!ok) return std::unexpected(error_from(error));
    // The thread handle isn't used. The process handle passes to the Child, which closes it.
    CloseHandle(info.hThread);
    return Child(as_raw(info.hProcess));
}

}  // namespace plat
