/*
 * Turns a tool into its word and back through one array indexed by the enum's value, so the words
 * must keep the order of Tool's members.
 */
#include "space/scan/tool.h"

namespace scan {

namespace {

constexpr std::array<std::string_view, tool_count> words{
    "node", "bun", "deno", "python", "go", "rust", "npm", "pnpm", "yarn", "uv", "poetry", "pipenv", "pip",
};

}  // namespace

std::string_view tool_word(Tool tool) { return words[static_cast<std::size_t>(tool)]; }

std::optional<Tool> tool_from_word(std::string_view word) {
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i] == word) return static_cast<Tool>(i);
    return std::nullopt;
}

}  // namespace scan
