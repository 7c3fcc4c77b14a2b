#pragma once
// The programs a project's version requirement can name, in their fixed
// order (tables elsewhere are indexed by it), and one such requirement.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scan {

enum class Tool : std::uint8_t { Node, Bun, Deno, Python, Go, Rust, Npm, Pnpm, Yarn, Uv, Poetry, Pipenv, Pip };

inline constexpr std::size_t tool_count = 13;

// "node", "bun", ... as stored and shown.
std::string_view tool_word(Tool tool);
// The tool of a word, matched exactly (case included).
std::optional<Tool> tool_from_word(std::string_view word);

struct ToolRequirement {
    Tool tool = Tool::Node;
    std::string range;  // as the project states it; empty when it states none
    std::string from;   // the file or setting it was read from, a plain name
    friend bool operator==(const ToolRequirement&, const ToolRequirement&) = default;
};

}  // namespace scan
