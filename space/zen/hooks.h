#pragma once
// The program's hooks in the coding agents' own settings: Claude Code's
// settings.json files get a Stop ("idle") and a UserPromptSubmit ("busy")
// hook, Codex's config.toml a top-level `notify` command, each running
// `tessaloo_shell notify`, which tells the Zen pipe. Removal takes out only
// what the program wrote and gives back a Codex notify command of the user's
// that was chained after "--then".
//
// A file that is damaged, cannot be read, is not UTF-8 or whose backup
// cannot be made is left exactly as it is and named in a problem line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zen {

// One line each: "The hooks were not installed in FILE: REASON" (or "not
// removed from" when taking them out).
using HookProblems = std::vector<std::string>;

// Installs (install true: removes then adds afresh, so repeated runs never
// duplicate) or removes the program's hooks in every settings file found
// from the environment (HOME or USERPROFILE, CLAUDE_CONFIG_DIR, CODEX_HOME).
// Runs to completion on the calling thread; two calls never overlap.
HookProblems strip_agent_hooks(bool install);

// Writes (true) or removes (false) the entry that starts the program in Zen
// mode with the user's session.
void zen_cleanup(bool autostart);

// The console shell beside the running program, forward slashes; nothing
// when the program's own path is unknown.
std::optional<std::string> shell_exe_path();

// Where strip_agent_hooks looks, for callers (and tests) that know.
struct HookPlaces {
    std::string shell;                       // the console shell, forward slashes
    std::vector<std::string> claude_files;   // settings.json files, sorted, each once
    std::optional<std::string> codex_config; // config.toml; nothing when no folder is known
};
std::optional<HookPlaces> hook_places();
HookProblems strip_agent_hooks_at(const HookPlaces& places, bool install);

// The Claude Code hook command for an event word ("idle", "busy"). A shell
// path ending in ".exe" is double-quoted; any other is single-quoted for sh.
std::string claude_hook_command(std::string_view shell, std::string_view event);
// `text` as one sh word in single quotes.
std::string shell_quote(std::string_view text);

// Whether a Codex notify list runs the program's shell with "notify".
bool notify_is_ours(const std::vector<std::string>& items);
// "notify = [\"a\", \"b\"]".
std::string format_notify_line(const std::vector<std::string>& items);
}  // namespace zen
