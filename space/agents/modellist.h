#pragma once
// The models each coding-agent tool offers in its picker: Codex's from its
// models cache, Claude Code's from the quoted names of its --help text and
// the model pinned in its settings.json. Whatever cannot be read gives
// fewer entries; a present tool always offers "Default" first. The help run
// blocks, so list_agent_models runs on a worker thread.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace agents {

// One model a tool offers; an empty id passes no model, so the tool picks.
struct ModelChoice {
    std::string id;
    std::string label;
    std::string description;
    std::uint32_t context_window = 0;  // tokens; 0 when not given
    friend bool operator==(const ModelChoice&, const ModelChoice&) = default;
};

struct AgentModels {
    std::vector<ModelChoice> claude;  // empty when Claude Code is not installed
    std::vector<ModelChoice> codex;   // empty when Codex is not installed
    bool listed = false;              // set by every result
};

// A --help run that has not ended by then is killed with its whole tree.
inline constexpr std::chrono::milliseconds kHelpTimeLimit{10000};

// The quoted names of the "--model" option of a help text, up to the next
// option: pieces of ASCII letters, digits, "-" and "." only, each once.
std::vector<std::string> help_model_names(std::string_view help);

// A model name as the Claude picker shows it.
struct FoundModel {
    std::string name;
    bool from_settings = false;  // read from settings.json, not from the help
};

// One menu entry of a found model name.
struct ModelMenuEntry {
    std::string label;
    std::string description;
    std::string name;  // handed to the agent unchanged
    friend bool operator==(const ModelMenuEntry&, const ModelMenuEntry&) = default;
};

// Appends one entry per name in order. A name without "-" is an alias of a
// family's newest model ("opus" shows as "Opus", "The latest of this
// model"); a full name keeps its letters and reads "Pinned in your Claude
// settings" when it came from settings.json, else "This exact model version".
void model_menu_entries(std::span<const FoundModel> names, std::vector<ModelMenuEntry>& entries);

// "opus" gives "Opus": the first character upper-cased, the rest unchanged.
std::string upper_first(std::string_view name);

// Whether the help of this Claude Code program may be asked for: a Windows
// batch file whose path holds a character the command processor reads
// again ("&", "^", "%" or a quote) is never run.
bool help_runnable(std::string_view program);

inline constexpr std::size_t kLongestModelName = 100;

// Whether a model id may be handed to a tool as the value of its model
// option: 1 to 100 ASCII letters, digits and ".-_:/", never starting with
// "-" (it would read as an option).
bool model_name_usable(std::string_view id);

AgentModels list_agent_models(const std::optional<std::string>& claude, const std::optional<std::string>& codex,
                              std::chrono::milliseconds help_limit = kHelpTimeLimit);

}  // namespace agents
