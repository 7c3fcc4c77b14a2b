#pragma once
// The Eco measures that change files the agents read: the quiet runner
// section and the brief line in CLAUDE.md or AGENTS.md, and the code map
// server in the project's .mcp.json or Codex's config.toml. Planning reads
// and writes nothing; only the user's Write writes the plan it shows.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace eco {

enum class Measure : std::uint8_t { quiet_runner = 0, brief_line = 1, code_map = 2 };
enum class AgentKind : std::uint8_t { claude = 0, codex = 1 };

struct PlannedChange {
    std::string target;  // the file's full path
    std::string shown;   // what the preview shows
    std::string text;    // the file's whole new text
};

// The running program's path, or "tessaloo" when it cannot be told.
std::string own_exe_path();

// The change for `measure` and `agent`, or why there is none.
std::expected<PlannedChange, std::string> plan_measure_change(Measure measure, AgentKind agent, std::string_view project,
                                                              std::string_view program,
                                                              const std::optional<std::string>& codex_home);

// `addition` appended to `existing` (the target's text, empty when missing).
PlannedChange append_to_file_text(std::string target, std::string_view existing, std::string_view addition);

// `path` as a TOML string: in single quotes unless it holds `'` or a control
// character, else a basic string with its escapes.
std::string toml_path_string(std::string_view path);

// Whether `target` lies in the project or in Codex's home, links and ".."
// resolved: the only places a measure writes.
bool target_is_allowed(std::string_view target, std::string_view project, const std::optional<std::string>& codex_home);

// The target as the preview names it: relative to the project when inside it.
std::string shown_target(std::string_view target, std::string_view project);

// Plans again and writes that plan atomically: the target is never taken from
// anywhere but the plan made now. Gives the written path or why not.
std::expected<std::string, std::string> write_measure_change(Measure measure, AgentKind agent, std::string_view project,
                                                             std::string_view program,
                                                             const std::optional<std::string>& codex_home);

inline constexpr std::string_view kOutsideProject = "That file is outside the project";

}  // namespace eco
