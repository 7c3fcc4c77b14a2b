// Windows: a web address through the program the system has for its scheme
// (ShellExecuteExW), `cmd /c` for the user's editor command, and
// `explorer /select,"path"` to show a file or folder. The command processor
// and Explorer are started by their full paths in the system's own folders,
// never looked up where a planted copy could stand in; nothing opens a
// console window.

#include "plat/open.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "core/text.h"
#include "plat/cmdline.h"
#include "plat/paths.h"
#include "plat/threadname.h"
#include "plat/win32/openwords.h"
#include "plat/win32/program_lookup.h"
#include "plat/win32/start.h"
#include "plat/win32/wide.h"

namespace plat {

namespace {

// cmd.exe reads its command line again by its own rules, in which a quote
// ends or starts quoting and a line break ends the command: such words are
// refused like the other special characters. No real path holds them.
bool unsafe_for_cmd(std::string_view word) {
    for (char c : word)
        if (c == '"' || static_cast<unsigned char>(c) < 0x20) return true;
    return false;
}

std::string error_text(DWORD code) {
    wchar_t* buffer = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length ? win32::narrow(std::wstring_view(buffer, length)) : "error " + std::to_string(code);
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text + " (os error " + std::to_string(code) + ")";
}

// The system's text with each placeholder ("%1", "%2" ...) it could not
// fill said as what it stands for here.
std::string filled_in(std::string text) {
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at)) {
        std::size_t end = at + 1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        if (end == at + 1) {
            ++at;
            continue;
        }
        text.replace(at, end - at, "the browser");
        at += 11;
    }
    return text;
}

// Only these schemes reach the system: for any other text the shell would
// look for a program or a file to run.
bool is_web_address(std::string_view text) {
    return core::ascii_istarts_with(text, "https://") || core::ascii_istarts_with(text, "http://");
}

// The handler's command line takes the address inside quotes: a quote, a
// space or a control character in it is written as its %XX escape (as a
// browser would send it), so the address stays one argument.
std::string escaped_address(std::string_view address) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || c == '"') {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

// Hands a file or an address to the program the system has for it.
// Handlers may be shell extensions, which need COM on the calling thread; an
// apartment already there is kept as it is.
std::expected<void, std::string> shell_open(const std::string& target) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const std::wstring file = win32::widen(target);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    const BOOL opened = ShellExecuteExW(&info);
    const DWORD error = opened ? 0 : GetLastError();
    if (SUCCEEDED(com)) CoUninitialize();
    if (!opened) return std::unexpected(win32::browser_start_failure(error));
    return {};
}

std::expected<void, std::string> open_address(std::string_view address) {
    return shell_open(escaped_address(address));
}

// A bare editor name as a full path: the system folders first, then PATH,
// never the current folder (cmd would look there first and run a program
// planted beside the files).
std::expected<std::string, std::string> editor_program(const std::string& word) {
    const std::wstring name = win32::widen(word);
    if (!win32::is_bare_program_name(name)) return word;
    const std::wstring folders =
        win32::system_folder() + L";" + win32::windows_folder() + L";" + win32::widen(env("PATH").value_or(""));
    if (auto found = win32::find_program(name, folders, L".exe;.com;.cmd;.bat")) return win32::narrow(*found);
    return std::unexpected("the editor \"" + word + "\" is not in the system folders or on PATH");
}

std::expected<void, std::string> start_detached(const std::wstring& application, const std::string& command_line,
                                                const wchar_t* folder = nullptr) {
    std::wstring command = win32::widen(command_line);
    std::vector<wchar_t> buffer(command.begin(), command.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!win32::create_process(application.c_str(), buffer.data(), FALSE, CREATE_NO_WINDOW, nullptr, folder,
                        &startup, &process))
        return std::unexpected(error_text(GetLastError()));
    // wait_for_opener: the opener ends quickly; its handles are closed then.
    std::thread([process] {
        plat::name_this_thread("open-wait");
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }).detach();
    return {};
}


// The editor's command through cmd (an editor is often a batch file), with
// its program found by full path and cmd started in the system folder:
// nothing of the folder the program was started from is looked up.
std::expected<OpenOutcome, std::string> open_in_editor(core::EditorCommand editor_run) {
    auto program = editor_program(editor_run.words.front());
    if (!program) return std::unexpected(program.error());
    editor_run.words.front() = *program;
    std::string command = "cmd /c";
    for (const auto& word : editor_run.words) {
        if (unsafe_for_cmd(word)) return OpenOutcome::Refused;
        command += ' ';
        command += quote_command_word(word);
    }
    const std::wstring folder = win32::system_folder();
    if (auto started = start_detached(folder + L"\\cmd.exe", command, folder.c_str()); !started)
        return std::unexpected(started.error());
    return OpenOutcome::Started;
}

std::expected<OpenOutcome, std::string> open_web_address(const core::LinkUrl& url) {
    if (!is_web_address(url.url)) return std::unexpected(std::string("only web addresses (http, https) are opened"));
    if (auto started = open_address(url.url); !started) return std::unexpected(started.error());
    return OpenOutcome::Started;
}

}  // namespace

namespace win32 {

std::string browser_start_failure(unsigned long code) {
    constexpr std::string_view kChoose = " Choose a default browser in Settings > Apps > Default apps and try again.";
    switch (code) {
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
    case ERROR_BAD_FORMAT:
        return "the program Windows has set to open web pages is not one it can run." + std::string(kChoose);
    case ERROR_NO_ASSOCIATION:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "Windows has no browser set to open web pages, or the one it has is gone." + std::string(kChoose);
    case ERROR_ACCESS_DENIED:
        return "Windows did not let tessaloo start the browser (access denied).";
    case ERROR_CANCELLED:
        return "its start was cancelled.";
    default:
        return filled_in(error_text(code));
    }
}

}  // namespace win32

std::expected<OpenOutcome, std::string> open_link(const core::Link& link, std::optional<std::string_view> editor) {
    std::expected<OpenOutcome, std::string> outcome = OpenOutcome::Started;
    if (const auto* url = std::get_if<core::LinkUrl>(&link)) {
        outcome = open_web_address(*url);
    } else {
        const auto& file = std::get<core::LinkFile>(link);
        core::EditorCommand editor_run = core::editor_command(file, editor);
        if (editor_run.kind == core::EditorCommandKind::Refused) return OpenOutcome::Refused;
        if (editor_run.kind == core::EditorCommandKind::Run && !editor_run.words.empty()) {
            outcome = open_in_editor(std::move(editor_run));
        } else {
            // Explorer takes only backslashes; the quotes belong to its /select, syntax.
            std::string path = file.path;
            for (char& c : path)
                if (c == '/') c = '\\';
            if (auto started = start_detached(win32::windows_folder() + L"\\explorer.exe",
                                              "explorer /select,\"" + path + "\"");
                !started)
                outcome = std::unexpected(started.error());
        }
    }
    if (!outcome) {
        // The developer's line on standard error; the window says it in plain words.
        std::fprintf(stderr, "tessaloo: cannot open %s: %s\n", core::link_debug_text(link).c_str(),
                     outcome.error().c_str());
        return outcome;
    }
    return outcome;
}

std::expected<void, std::string> open_page_in_browser(const std::string& page,
                                                      std::function<void(std::string)> failed) {
    // The system answers at once whether it could hand the page to the
    // program it has for .html files; nothing is said later.
    (void)failed;
    return shell_open(page);
}

std::expected<void, std::string> open_address_in_browser(std::string_view address,
                                                         std::function<void(std::string)> failed) {
    // As for a page: the system's answer comes at once.
    (void)failed;
    if (!is_web_address(address)) return std::unexpected(std::string("only web addresses (http or https) open in the browser"));
    return open_address(address);
}

}  // namespace plat
