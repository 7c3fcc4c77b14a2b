#include "plat/pty.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include "core/fatal.h"
#include "plat/cmdline.h"
#include "plat/paths.h"
#include "plat/win32/lookup.h"
#include "plat/win32/program_lookup.h"
#include "plat/win32/start.h"
#include "plat/win32/wide.h"
#include "plat/win32/wine.h"

namespace plat {

using win32::find_function;
using win32::narrow;
using win32::widen;

namespace {

using CreateFn = HRESULT(WINAPI*)(COORD, HANDLE, HANDLE, DWORD, HPCON*);
using ResizeFn = HRESULT(WINAPI*)(HPCON, COORD);
using CloseFn = void(WINAPI*)(HPCON);

// The pseudo-console entry points, looked up once: a conpty.dll beside the
// program wins over the system's own.
struct ConsoleApi {
    CreateFn create = nullptr;
    ResizeFn resize = nullptr;
    CloseFn close = nullptr;
};

const ConsoleApi& console_api() {
    static const ConsoleApi api = [] {
        HMODULE library = nullptr;
        std::filesystem::path own = std::filesystem::path(widen(program_path()));
        if (!own.empty()) {
            std::filesystem::path beside = own.parent_path() / L"conpty.dll";
            std::error_code ec;
            if (std::filesystem::exists(beside, ec)) library = LoadLibraryW(beside.c_str());
        }
        if (!library) library = LoadLibraryW(L"kernel32.dll");
        ConsoleApi found;
        if (library) {
            found.create = find_function<CreateFn>(library, "CreatePseudoConsole");
            found.resize = find_function<ResizeFn>(library, "ResizePseudoConsole");
            found.close = find_function<CloseFn>(library, "ClosePseudoConsole");
        }
        if (!found.create || !found.resize || !found.close) core::fatal("ConPTY needs Windows 10 1809 or later");
        return found;
    }();
    return api;
}

}  // namespace

void require_pseudo_console() { (void)console_api(); }

namespace {

// The one job of every pane process. It has no limits: closing a pane does
// not end a job; the quit sequence ends what is left.
HANDLE pane_job() {
    static HANDLE job = CreateJobObjectW(nullptr, nullptr);
    return job;
}

// Flag 1 inherits the cursor: the console host asks the terminal where it
// is. Flags 2 and 4 go with it. wine's console host never serves a console
// made with flag 1 (it neither asks nor answers), so there it is left out.
DWORD console_flags() { return win32::under_wine() ? 6 : 7; }

COORD console_size(std::uint32_t cols, std::uint32_t rows) {
    COORD size;
    size.X = static_cast<SHORT>(std::min(cols, kMaxConsoleCells));
    size.Y = static_cast<SHORT>(std::min(rows, kMaxConsoleCells));
    return size;
}

std::string system_message(DWORD code) {
    wchar_t* text = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = n ? narrow(std::wstring_view(text, n)) : std::string();
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    message.append(" (os error ");
    message.append(std::to_string(code));
    message.push_back(')');
    return message;
}

void close_handle(std::intptr_t& raw) {
    if (raw != PaneConsole::kNone) CloseHandle(reinterpret_cast<HANDLE>(raw));
    raw = PaneConsole::kNone;
}

// A variable as the pane will see it: its override when there is one,
// else ours.
std::wstring pane_variable(const PaneLaunch& launch, std::string_view name) {
    for (const auto& [key, value] : launch.env) {
        bool same = key.size() == name.size();
        for (std::size_t i = 0; same && i < key.size(); ++i)
            same = std::toupper(static_cast<unsigned char>(key[i])) == std::toupper(static_cast<unsigned char>(name[i]));
        if (same) return widen(value);
    }
    return widen(env(name).value_or(""));
}

// A bare name is looked up on the pane's PATH with PATHEXT, never in the
// current folder; a path is used as it stands. CreateProcessW always gets a
// full path for a bare name.
std::expected<std::wstring, std::string> resolve_program(const PaneLaunch& launch) {
    std::wstring given = widen(launch.program);
    if (!win32::is_bare_program_name(given)) return given;
    if (auto found = win32::find_program(given, pane_variable(launch, "PATH"), pane_variable(launch, "PATHEXT")))
        return *found;
    return std::unexpected("Can't find the program \"" + launch.program + "\" on PATH.");
}

// The longest folder a program can start in: the system keeps a process's
// current folder in MAX_PATH characters, with its final backslash and the
// terminating zero. A longer path is refused or, under some systems, the
// program quietly starts somewhere else.
constexpr std::size_t kMaxStartFolder = MAX_PATH - 2;

// The form of a path that file calls take past MAX_PATH characters.
std::wstring with_long_prefix(const std::wstring& path) {
    if (path.starts_with(L"\\\\?\\")) return path;
    if (path.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

std::wstring without_long_prefix(const std::wstring& path) {
    if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
    if (path.starts_with(L"\\\\?\\")) return path.substr(4);
    return path;
}

// The folder as a full path with backslashes and no final one (but a root's).
std::wstring full_folder(const std::string& folder) {
    std::wstring given = widen(folder);
    for (wchar_t& c : given)
        if (c == L'/') c = L'\\';
    std::wstring full(given.size() + MAX_PATH, L'\0');
    DWORD n = GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0 || n >= full.size()) return given;
    full.resize(n);
    while (full.size() > 3 && full.back() == L'\\') full.pop_back();
    return full;
}

// The folder in a form short enough to start in: as it stands, else its
// short (8.3) name where the volume keeps such names. Nothing when neither fits.
std::optional<std::wstring> startable(const std::wstring& folder) {
    if (folder.size() <= kMaxStartFolder) return folder;
    const std::wstring prefixed = with_long_prefix(folder);
    DWORD n = GetShortPathNameW(prefixed.c_str(), nullptr, 0);
    if (n == 0) return std::nullopt;
    std::wstring shortened(n, L'\0');
    n = GetShortPathNameW(prefixed.c_str(), shortened.data(), n);
    if (n == 0 || n >= shortened.size()) return std::nullopt;
    shortened.resize(n);
    shortened = without_long_prefix(shortened);
    if (shortened.size() > kMaxStartFolder) return std::nullopt;
    return shortened;
}

struct StartFolder {
    std::optional<std::wstring> folder;  // none: this program's own
    std::string notice;                  // for the pane, when it is not the folder asked for
};

// Where the pane's program starts: in the folder when it fits, else in the
// nearest folder above it that fits, and the pane is told so.
StartFolder start_folder(const std::string& wanted) {
    const std::wstring full = full_folder(wanted);
    if (auto fits = startable(full)) return {*fits, {}};
    StartFolder start;
    for (std::filesystem::path up = std::filesystem::path(full).parent_path();; up = up.parent_path()) {
        if (auto fits = startable(up.wstring())) {
            start.folder = *fits;
            break;
        }
        if (up == up.parent_path()) break;
    }
    const std::string instead = start.folder ? narrow(*start.folder) : std::string("this program's own folder");
    start.notice = "The folder's path is too long for Windows to start a program in (" + std::to_string(full.size()) +
                   " characters; at most " + std::to_string(kMaxStartFolder) + "): " + narrow(full) +
                   "\r\nThis pane starts in " + instead + " instead.\r\n\r\n";
    return start;
}

}  // namespace

void PaneConsole::resize(std::uint32_t cols, std::uint32_t rows) {
    if (raw_ == kNone) return;
    console_api().resize(reinterpret_cast<HPCON>(raw_), console_size(cols, rows));
}

void PaneConsole::close() {
    if (raw_ == kNone) return;
    console_api().close(reinterpret_cast<HPCON>(raw_));
    raw_ = kNone;
}

namespace {

bool same_name(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// When a process started, for finding the newest child; 0 when unknown.
std::uint64_t start_time_of(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return 0;
    FILETIME created{}, exited{}, kernel{}, user{};
    std::uint64_t start = 0;
    if (GetProcessTimes(process, &created, &exited, &kernel, &user))
        start = std::uint64_t{created.dwHighDateTime} << 32 | created.dwLowDateTime;
    CloseHandle(process);
    return start;
}

}  // namespace

PaneActivity PaneConsole::activity() const {
    PaneActivity found;
    if (raw_ == kNone || session_ <= 0) return found;
    const DWORD shell = static_cast<DWORD>(session_);
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return found;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    std::wstring newest;
    std::uint64_t newest_start = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID != shell) continue;
        std::wstring_view name = entry.szExeFile;
        // The console hosts belong to the pseudo-console, not to the user.
        if (same_name(name, L"conhost.exe") || same_name(name, L"OpenConsole.exe")) continue;
        const std::uint64_t start = start_time_of(entry.th32ProcessID);
        if (newest.empty() || start >= newest_start) {
            newest = name;
            newest_start = start;
        }
    }
    CloseHandle(snapshot);
    if (newest.empty()) return found;
    if (newest.size() > 4 && same_name(std::wstring_view(newest).substr(newest.size() - 4), L".exe"))
        newest.resize(newest.size() - 4);
    // A console shell waits for the program it started: that program has the console.
    found.newest_child = win32::narrow(newest);
    found.foreground = found.newest_child;
    return found;
}

std::size_t PaneOutput::read(char* buffer, std::size_t capacity) {
    if (raw_ == PaneConsole::kNone) return 0;
    DWORD got = 0;
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(capacity, 1u << 30));
    if (!ReadFile(reinterpret_cast<HANDLE>(raw_), buffer, want, &got, nullptr)) return 0;
    return got;
}

void PaneOutput::close() { close_handle(raw_); }

namespace {

// A Ctrl+C byte (0x03) in a pseudo-console's input is the Ctrl+C key to
// Windows' console host, which raises the console control event while the
// program reading the console has processed input on (a program runs) and
// hands the key over while it is off (the shell edits a line). wine's host
// instead ends the whole pseudo-console at that byte, the shell with it; but
// ESC followed by the byte gives it the key with the Ctrl+C character, which
// it then treats by the input mode as Windows does. (An ESC already there
// that it would join with the byte needs no second one.)
std::string with_wine_ctrl_c(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 1);
    bool joins_next = false;  // the last byte is an ESC that wine joins with the one after it
    for (char c : bytes) {
        if (c == '\x03' && !joins_next) out.push_back('\x1b');
        out.push_back(c);
        joins_next = c == '\x1b' && !joins_next;
    }
    return out;
}

}  // namespace

bool PaneInput::write(std::string_view given) {
    if (raw_ == PaneConsole::kNone) return false;
    std::string translated;
    std::string_view bytes = given;
    if (win32::under_wine() && given.find('\x03') != std::string_view::npos) {
        translated = with_wine_ctrl_c(given);
        bytes = translated;
    }
    while (!bytes.empty()) {
        DWORD put = 0;
        DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!WriteFile(reinterpret_cast<HANDLE>(raw_), bytes.data(), want, &put, nullptr) || put == 0) return false;
        bytes.remove_prefix(put);
    }
    return true;
}

void PaneInput::close() { close_handle(raw_); }

PaneProgram& PaneProgram::operator=(PaneProgram&& other) noexcept {
    if (this != &other) {
        close_handle(raw_);
        raw_ = std::exchange(other.raw_, PaneConsole::kNone);
    }
    return *this;
}

PaneProgram::~PaneProgram() { close_handle(raw_); }

int PaneProgram::wait() {
    if (raw_ == PaneConsole::kNone) return -1;
    HANDLE process = reinterpret_cast<HANDLE>(raw_);
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    close_handle(raw_);
    return static_cast<int>(code);
}

std::vector<std::pair<std::string, std::string>> own_environment() {
    std::vector<std::pair<std::string, std::string>> out;
    wchar_t* block = GetEnvironmentStringsW();
    if (!block) return out;
    for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
        std::wstring_view text(entry);
        // Names such as "=C:" (per-drive folders) start with '='.
        auto equals = text.find(L'=', 1);
        if (equals == std::wstring_view::npos) continue;
        out.emplace_back(narrow(text.substr(0, equals)), narrow(text.substr(equals + 1)));
    }
    FreeEnvironmentStringsW(block);
    return out;
}

std::expected<PaneProcess, std::string> open_pseudo_console(const PaneLaunch& launch) {
    auto resolved = resolve_program(launch);
    if (!resolved) return std::unexpected(resolved.error());
    const std::wstring& program = *resolved;

    const StartFolder start = launch.folder ? start_folder(*launch.folder) : StartFolder{};

    HANDLE console_input = nullptr, input = nullptr, output = nullptr, console_output = nullptr;
    if (!CreatePipe(&console_input, &input, nullptr, 0)) return std::unexpected(system_message(GetLastError()));
    // Room for the notice, which waits in the pipe until the pane reads it.
    const DWORD output_room = start.notice.empty() ? 0 : static_cast<DWORD>(start.notice.size() + 4096);
    if (!CreatePipe(&output, &console_output, nullptr, output_room)) {
        DWORD error = GetLastError();
        CloseHandle(console_input);
        CloseHandle(input);
        return std::unexpected(system_message(error));
    }
    // Written before the console exists, the notice comes ahead of all its output.
    DWORD written = 0;
    if (!start.notice.empty())
        WriteFile(console_output, start.notice.data(), static_cast<DWORD>(start.notice.size()), &written, nullptr);

    const ConsoleApi& api = console_api();
    HPCON console = nullptr;
    HRESULT created =
        api.create(console_size(launch.cols, launch.rows), console_input, console_output, console_flags(), &console);
    CloseHandle(console_input);
    CloseHandle(console_output);
    if (created != 0) {
        CloseHandle(input);
        CloseHandle(output);
        char code[16];
        std::snprintf(code, sizeof code, "%lx", static_cast<unsigned long>(created));
        std::string message = "CreatePseudoConsole failed: HRESULT 0x";
        message.append(code);
        return std::unexpected(message);
    }
    auto fail = [&](DWORD error) -> std::unexpected<std::string> {
        api.close(console);
        CloseHandle(input);
        CloseHandle(output);
        return std::unexpected(system_message(error));
    };

    SIZE_T list_size = 0;
    InitializeProcThreadAttributeList(nullptr, 2, 0, &list_size);
    std::vector<char> list_bytes(list_size, 0);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_bytes.data());
    if (!InitializeProcThreadAttributeList(list, 2, 0, &list_size)) return fail(GetLastError());
    if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console, sizeof console, nullptr,
                                   nullptr)) {
        DWORD error = GetLastError();
        DeleteProcThreadAttributeList(list);
        return fail(error);
    }
    HANDLE job = pane_job();
    if (job) {
        // A pane that cannot join the job still runs; the quit sequence cannot end it.
        UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_JOB_LIST, &job, sizeof job, nullptr, nullptr);
    }

    // Standard handles chosen and all null: the child then talks only to the
    // pseudo-console, which gives it its own input and output. Without the
    // flag the system copies this program's standard handles (a redirected
    // output, say) to the child; invalid handles instead of null ones would
    // be kept as they are and leave it none at all.
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = nullptr;
    startup.StartupInfo.hStdOutput = nullptr;
    startup.StartupInfo.hStdError = nullptr;
    startup.lpAttributeList = list;

    std::string command = quote_command_word(narrow(program));
    for (const std::string& arg : launch.args) {
        command.push_back(' ');
        command.append(quote_command_word(arg));
    }
    std::wstring command_line = widen(command);

    std::wstring environment;
    for (const auto& [name, value] : pane_environment(own_environment(), launch.env)) {
        environment.append(widen(name));
        environment.push_back(L'=');
        environment.append(widen(value));
        environment.push_back(L'\0');
    }
    environment.push_back(L'\0');

    SetConsoleCtrlHandler(nullptr, FALSE);
    PROCESS_INFORMATION info{};
    BOOL started = win32::create_process(program.c_str(), command_line.data(), FALSE,
                                         EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT, environment.data(),
                                         start.folder ? start.folder->c_str() : nullptr, &startup.StartupInfo, &info);
    DWORD error = GetLastError();
    DeleteProcThreadAttributeList(list);
    if (!started) return fail(error);
    CloseHandle(info.hThread);

    PaneProcess process;
    process.console =
        PaneConsole(reinterpret_cast<std::intptr_t>(console), static_cast<std::intptr_t>(info.dwProcessId));
    process.output = PaneOutput(reinterpret_cast<std::intptr_t>(output));
    process.input = PaneInput(reinterpret_cast<std::intptr_t>(input));
    process.process = PaneProgram(reinterpret_cast<std::intptr_t>(info.hProcess));
    return process;
}

void wait_pane_job(std::chrono::nanoseconds timeout) {
    HANDLE job = pane_job();
    if (!job) return;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
        if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting, sizeof accounting,
                                       nullptr) ||
            accounting.ActiveProcesses == 0)
            return;
        if (std::chrono::steady_clock::now() >= deadline) {
            TerminateJobObject(job, 1);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace plat
