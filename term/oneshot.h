#pragma once
// The program's one-shot modes for pane programs: `hook` forwards a coding
// agent's hook to the GUI's relay, `note` reads or changes the pane's
// notepad through it. Both find the relay through the pane's environment.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace term {

// What a mode uses of the process, so tests can stand in for it.
struct ModeIo {
    std::function<std::optional<std::string>(std::string_view name)> env;
    // Standard input up to `limit` bytes (more is not read); nothing on a read error.
    std::function<std::optional<std::string>(std::size_t limit)> read_input;
    std::function<void(std::string_view)> write_output;
    std::function<void(std::string_view)> write_error;
    std::string program_path;  // empty when unknown
};

// The real process: its environment, standard streams and path.
ModeIo process_io();

// `hook`: always ends with status 0.
void relay_hook(const ModeIo& io);

// `note ARGS...`: 0 on success, 1 on every failure (with a message on
// standard error).
int note_command(const std::vector<std::string>& args, const ModeIo& io);

// An unsigned decimal number: an optional '+', then digits only.
std::optional<std::uint64_t> parse_unsigned(std::string_view text, std::uint64_t max);

}  // namespace term
