#include "plat/console.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "plat/win32/wide.h"
#include "plat/win32/wine.h"

namespace plat {
namespace {

constexpr DWORD editing_input_clear = 0x21F;  // processed, line, echo, mouse and VT input
constexpr DWORD editing_input_set = 0x8;      // window size events
constexpr DWORD editing_output_set = 0x5;     // processed output, VT processing
constexpr DWORD running_input_clear = 0x207;
constexpr DWORD running_input_set = 0x7;

SysError error_from(DWORD code) {
    wchar_t* text = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message;
    if (n && text) {
        int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
        message.resize(static_cast<std::size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), message.data(), size, nullptr, nullptr);
        LocalFree(text);
    }
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' ||
                                message.back() == '.'))
        message.pop_back();
    if (message.empty()) message = "system error";
    return {message + " (os error " + std::to_string(code) + ")", code == ERROR_FILE_NOT_FOUND};
}

std::atomic<bool> g_interrupted{false};

// Ctrl+C and Ctrl+Break reach the programs a line runs; the shell stays, and
// its own commands see them through interrupt_requested.
BOOL WINAPI ctrl_handler(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    g_interrupted.store(true);
    return TRUE;
}

class WindowsConsole final : public Console {
public:
    WindowsConsole(HANDLE input, HANDLE output, DWORD input_mode, DWORD output_mode)
        : input_(input), output_(output), input_mode_(input_mode), output_mode_(output_mode) {}

    std::expected<void, SysError> editing_mode() override {
        if (win32::under_wine()) end_a_dead_programs_line_read();
        if (!SetConsoleMode(input_, (input_mode_ & ~editing_input_clear) | editing_input_set))
            return std::unexpected(error_from(GetLastError()));
        if (!SetConsoleMode(output_, output_mode_ | editing_output_set))
            return std::unexpected(error_from(GetLastError()));
        return {};
    }

    std::expected<void, SysError> running_mode() override {
        if (!SetConsoleMode(input_, (input_mode_ & ~running_input_clear) | running_input_set))
            return std::unexpected(error_from(GetLastError()));
        return {};
    }

    void restore() override {
        SetConsoleMode(input_, input_mode_);
        SetConsoleMode(output_, output_mode_);
        SetConsoleCtrlHandler(ctrl_handler, FALSE);
    }

    std::expected<InputEvent, SysError> read_event() override {
        INPUT_RECORD record{};
        DWORD got = 0;
        if (!ReadConsoleInputW(input_, &record, 1, &got)) return std::unexpected(error_from(GetLastError()));
        InputEvent event;
        if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
            event.kind = InputEvent::Kind::Resize;
        } else if (record.EventType == KEY_EVENT) {
            const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
            DWORD state = k.dwControlKeyState;
            event.kind = InputEvent::Kind::Key;
            event.key.down = k.bKeyDown != 0;
            event.key.repeat = k.wRepeatCount;
            event.key.virtual_key = k.wVirtualKeyCode;
            event.key.ch = static_cast<char16_t>(k.uChar.UnicodeChar);
            event.key.ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) &&
                             !(state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED));
        }
        return event;
    }

    int width() override {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (!GetConsoleScreenBufferInfo(output_, &info)) return 0;
        return info.dwSize.X;
    }

    std::optional<int> cursor_column() override {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (!GetConsoleScreenBufferInfo(output_, &info)) return std::nullopt;
        return info.dwCursorPosition.X;
    }

    bool keeps_escapes_as_text() override { return win32::under_wine(); }

    // wine's console host writes a new console title to its terminal at once
    // and byte for byte, as ESC ] 0 ; title BEL, and keeps nothing of it in
    // its cells. A title that starts with BEL ends that title command there;
    // the sequences follow, and the host's closing BEL ends the last of them
    // (or an empty title command, when they end otherwise).
    std::expected<void, SysError> pass_to_terminal(std::string_view sequences) override {
        if (sequences.empty()) return {};
        std::string title = "\x07";
        title.append(sequences);
        if (title.back() == '\x07')
            title.pop_back();
        else
            title.append("\x1b]0;");
        if (!SetConsoleTitleW(win32::widen(title).c_str())) return std::unexpected(error_from(GetLastError()));
        return {};
    }

private:
    // wine's console host keeps a line read going after the program that
    // asked for it has ended (Ctrl+C in the middle of `cat`): every key typed
    // then goes into that read's line and never reaches the input queue, so
    // the shell would wait for keys for ever. With nothing queued, a record
    // written to the queue shows which it is: it stays (taken back out at
    // once), or the dead read swallows it, and then an Enter ends that read.
    void end_a_dead_programs_line_read() {
        auto queued = [&] {
            DWORD count = 0;
            return GetNumberOfConsoleInputEvents(input_, &count) ? count : DWORD{1};
        };
        if (queued() > 0) return;  // records wait in the queue: nothing swallows them
        INPUT_RECORD probe{};
        probe.EventType = FOCUS_EVENT;
        probe.Event.FocusEvent.bSetFocus = TRUE;
        DWORD wrote = 0;
        if (!WriteConsoleInputW(input_, &probe, 1, &wrote) || wrote != 1) return;
        if (queued() > 0) {
            INPUT_RECORD first{};
            DWORD got = 0;
            if (PeekConsoleInputW(input_, &first, 1, &got) && got == 1 && first.EventType == FOCUS_EVENT)
                ReadConsoleInputW(input_, &first, 1, &got);
            return;
        }
        INPUT_RECORD enter[2]{};
        for (int i = 0; i < 2; ++i) {
            enter[i].EventType = KEY_EVENT;
            enter[i].Event.KeyEvent.bKeyDown = i == 0;
            enter[i].Event.KeyEvent.wRepeatCount = 1;
            enter[i].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
            enter[i].Event.KeyEvent.wVirtualScanCode = 0x1C;
            enter[i].Event.KeyEvent.uChar.UnicodeChar = L'\r';
        }
        WriteConsoleInputW(input_, enter, 2, &wrote);
    }

    HANDLE input_;
    HANDLE output_;
    DWORD input_mode_;
    DWORD output_mode_;
};

}  // namespace

void default_interrupt_handling() { SetConsoleCtrlHandler(nullptr, FALSE); }

bool interrupt_requested() { return g_interrupted.load(); }
void clear_interrupt() { g_interrupted.store(false); }

void attach_missing_std_streams() {
    struct Slot {
        DWORD id;
        const wchar_t* device;
    };
    for (Slot slot : {Slot{STD_INPUT_HANDLE, L"CONIN$"}, Slot{STD_OUTPUT_HANDLE, L"CONOUT$"},
                      Slot{STD_ERROR_HANDLE, L"CONOUT$"}}) {
        HANDLE current = GetStdHandle(slot.id);
        if (current && current != INVALID_HANDLE_VALUE) continue;
        // Read and write access: the console modes are read and set on both.
        HANDLE opened = CreateFileW(slot.device, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        if (opened != INVALID_HANDLE_VALUE) SetStdHandle(slot.id, opened);
    }
}

std::expected<std::unique_ptr<Console>, SysError> Console::open() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD input_mode = 0, output_mode = 0;
    if (!GetConsoleMode(input, &input_mode)) return std::unexpected(error_from(GetLastError()));
    if (!GetConsoleMode(output, &output_mode)) return std::unexpected(error_from(GetLastError()));
    if (!SetConsoleCtrlHandler(ctrl_handler, TRUE)) return std::unexpected(error_from(GetLastError()));
    return std::make_unique<WindowsConsole>(input, output, input_mode, output_mode);
}

}  // namespace plat
