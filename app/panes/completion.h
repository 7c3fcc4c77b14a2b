#pragma once
// The text typed into a pane when the user takes a name from its open
// completion list, and the test that picks the coding agents' configuration
// folders out of the home folder.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The file and folder names offered for the word before a pane's cursor.
struct CompletionList {
    std::vector<std::string> candidates;
    std::size_t highlighted = 0;  // always < candidates.size()
    // Characters of the name typed so far: after the last "/" or "\" of the
    // word and after any double quotes it begins with.
    std::size_t erase_count = 0;
    bool quoted = false;  // the word began with a double quote
};

// Characters that make a shell read a name as more than one word.
inline constexpr std::string_view completion_quote_chars = "&()[]{}^=;!'+,`~@#$%";

// True when the name holds white space or one of completion_quote_chars.
bool completion_needs_quotes(std::string_view name);

// One DEL (the Backspace byte) per typed character, then the highlighted
// candidate, quoted when it needs it. A word that began with a quote gets
// only the closing quote: its opening one is still on the line.
std::string completion_insert_text(const CompletionList& list);

// A home-folder entry named ".claud…" (case kept) that holds a "projects"
// folder, links followed.
bool is_agent_config_dir(const std::filesystem::directory_entry& entry);

}  // namespace app
