#pragma once
// Colours of the input line: a light tokeniser of its own that never fails
// on unfinished input, and the per-prompt cache of which command words can
// run.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

enum class ColourClass : std::uint8_t { Plain, Command, MissingCommand, Option, Quoted, VariableRef, Operator };

// The five-byte escape that starts text of a class.
std::string_view colour_escape(ColourClass colour);

struct ColourSpan {
    std::size_t start = 0;  // byte offsets, start inclusive, end exclusive
    std::size_t end = 0;
    ColourClass colour = ColourClass::Plain;
    bool operator==(const ColourSpan&) const = default;
};

struct CommandCache {
    std::optional<std::string> path;    // PATH when the prompt started
    std::map<std::string, bool> known;  // word as typed -> can it run
};

bool is_known_command(CommandCache& cache, const std::string& word);

// Spans covering the whole line in order, neighbours never of one class.
std::vector<ColourSpan> colour_spans(std::string_view line, CommandCache& cache);

}  // namespace shell
