// Windows: rundll32's url.dll,FileProtocolHandler for URLs, `cmd /c` for the
// user's editor command, and `explorer /select,"path"` to show a file or
// folder; all started without a console window.

#include "plat/open.h"

#include <windows.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "plat/cmdline.h"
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

std::expected<void, std::string> start_detached(const std::string& command_line) {
    std::wstring command = win32::widen(command_line);
    std::vector<wchar_t> buffer(command.begin(), command.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process))
        return std::unexpected(error_text(GetLastError()));
    // wait_for_opener: the opener ends quickly; its handles are closed then.
    std::thread([process] {
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }).detach();
    return {};
}

}  // namespace

std::expected<OpenOutcome, std::string> open_link(const core::Link& link, std::optional<std::string_view> editor) {
    std::string command;
    if (const auto* url = std::get_if<core::LinkUrl>(&link)) {
        command = "rundll32 url.dll,FileProtocolHandler " + quote_command_word(url->url);
    } else {
        const auto& file = std::get<core::LinkFile>(link);
        core::EditorCommand editor_run = core::editor_command(file, editor);
        if (editor_run.kind == core::EditorCommandKind::Refused) return OpenOutcome::Refused;
        if (editor_run.kind == core::EditorCommandKind::Run) {
            command = "cmd /c";
            for (const auto& word : editor_run.words) {
                if (unsafe_for_cmd(word)) return OpenOutcome::Refused;
                command += ' ';
                command += quote_command_word(word);
            }
        } else {
            // Explorer takes only backslashes; the quotes belong to its /select, syntax.
            std::string path = file.path;
            for (char& c : path)
                if (c == '/') c = '\\';
            command = "explorer /select,\"" + path + "\"";
        }
    }
    if (auto started = start_detached(command); !started) {
        std::string line = "tessaloo: cannot open " + core::link_debug_text(link) + ": " + started.error();
        std::fprintf(stderr, "%s\n", line.c_str());
        return std::unexpected(line);
    }
    return OpenOutcome::Started;
}

}  // namespace plat
