#pragma once
// The console as the shell's line editor sees it: raw key records while a
// line is edited, the normal line mode while a line runs, the screen width,
// the cursor column, and Ctrl+C kept from ending the shell. On Linux the
// terminal's escape sequences are decoded into the same key records.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "plat/launch.h"

namespace plat {

// Virtual key codes of the keys the editor knows by code.
namespace vk {
inline constexpr std::uint16_t back = 8, tab = 9, enter = 13, escape = 27, end = 35, home = 36, left = 37, up = 38,
                               right = 39, down = 40, del = 46;
}

struct KeyEvent {
    bool down = true;
    std::uint16_t repeat = 1;
    std::uint16_t virtual_key = 0;
    char16_t ch = 0;  // one UTF-16 unit; 0 for keys without a character
    bool ctrl = false;  // a Ctrl key held and no Alt key
};

struct InputEvent {
    enum class Kind { Key, Resize, Other } kind = Kind::Other;
    KeyEvent key;
};

// The process's default Ctrl+C handling (on at start-up).
void default_interrupt_handling();

// Whether Ctrl+C (or Ctrl+Break) was pressed, while an open Console kept it
// from ending the shell, since the last clear_interrupt: the shell's own
// commands, which run inside it, stop on it as a program would.
bool interrupt_requested();
void clear_interrupt();

// Gives each standard handle that is missing (null or invalid) the console's
// own input or output instead, when the process has a console. A program
// started in a console without usable standard handles can then still talk to
// it. Nothing changes where the handles are there, or on Linux.
void attach_missing_std_streams();

class Console {
public:
    // Reads the modes of standard input and output and starts keeping
    // Ctrl+C from ending the shell; fails when either is not a console.
    static std::expected<std::unique_ptr<Console>, SysError> open();
    virtual ~Console() = default;

    // Raw keys, no echo, Ctrl+C as a key; output escape sequences on.
    virtual std::expected<void, SysError> editing_mode() = 0;
    // Line input, echo and Ctrl+C as an interrupt, for the programs a line runs.
    virtual std::expected<void, SysError> running_mode() = 0;
    // The modes found at open, and the Ctrl+C handling given back.
    virtual void restore() = 0;

    // Waits for the next input record.
    virtual std::expected<InputEvent, SysError> read_event() = 0;
    // Columns of the screen buffer; 0 when unknown.
    virtual int width() = 0;
    // The cursor's column (0 is the first); nothing when unknown.
    virtual std::optional<int> cursor_column() = 0;

    // A console passes the escape sequences written to it on to its
    // terminal, or acts on them. wine's console host instead keeps them as
    // text in its cells, which later writes overwrite, and drops BEL: there
    // sequences meant for the terminal itself (the prompt marks) must go
    // by pass_to_terminal, and this is true.
    virtual bool keeps_escapes_as_text() { return false; }
    // Hands escape sequences to the terminal past the console's cells, after
    // everything written before. Used only where keeps_escapes_as_text().
    virtual std::expected<void, SysError> pass_to_terminal(std::string_view sequences) {
        (void)sequences;
        return {};
    }
};

}  // namespace plat
