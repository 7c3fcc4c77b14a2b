#pragma once
// The shell's one state record and the shape of a step's result, shared by
// the executor, the built-ins, the launcher and the line editor.

#include <cstdint>
#include <deque>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct ShellState {
    static constexpr std::size_t max_history = 500;

    std::deque<std::string> history;  // oldest first, lines as received
    std::optional<std::string> previous_dir;
    // Keys in ASCII upper case; nothing marks a name removed in this shell.
    std::map<std::string, std::optional<std::string>> variables;
    std::int32_t last_status = 0;
    bool exit_requested = false;
};

// A failed step: the message shown to the user and whether it means that a
// command or file was not found (status 127 rather than 1).
struct Failure {
    std::string message;
    bool not_found = false;
};

using StepResult = std::expected<std::int32_t, Failure>;

// Writes one failure line to standard error, red when it is a console (only
// the prefix of a "command not found:" message).
void print_error(std::string_view message);
// That line, for a stream that is a console or not.
std::string error_line(std::string_view message, bool console);

// The user's home folder; empty when none is known.
std::string home_folder();
// The current folder as the system names it (on Linux its bytes, which need
// not be UTF-8); nothing when it cannot be read.
std::optional<std::string> current_folder();

// The program that runs the stand-alone built-ins (normally this program).
std::string shell_program();
void set_shell_program(std::string path);

}  // namespace shell
