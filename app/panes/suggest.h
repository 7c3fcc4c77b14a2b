#pragma once
// Sub-folder names offered while the user types a path at a pane's prompt.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/panes/completion.h"

namespace app {

struct FolderSuggestions {
    std::string word;                     // the typed word, quotes included
    std::vector<std::string> candidates;  // 1 to max_folder_suggestions, best first
    std::size_t typed_length = 0;         // characters of the name being typed
    std::size_t selected = 0;
    std::optional<std::string> accepted;
    bool quoted = false;  // the word began with a double quote

    friend bool operator==(const FolderSuggestions&, const FolderSuggestions&) = default;
};

inline constexpr std::size_t max_folder_suggestions = 8;
// Shorter names match too much of a folder to be worth offering.
inline constexpr std::size_t min_suggested_name_chars = 3;

// The sub-folders of `base_folder` joined with the word's folder part (an
// absolute one replaces the base) whose names contain the typed name part,
// ignoring case. Nothing when the name part is short, the folder cannot be
// read, nothing matches, or the one match is the name already typed.
std::optional<FolderSuggestions> suggest_folders(std::string_view base_folder, std::string_view word);

// Names starting with `query` (lower-cased) first, then byte order of the
// lower-cased names, a prefix before the longer name.
bool suggestion_less(std::string_view query, std::string_view a, std::string_view b);

// The suggestions for a pane's cursor line: a cd command's argument
// completed in the pane's folder. Nothing without a cd command, for the text
// the user dismissed, without a known folder, or without a match. The row
// shown stays selected while the same names are offered.
std::optional<FolderSuggestions> update_folder_suggestions(std::string_view cursor_line,
                                                           const std::optional<std::string>& folder,
                                                           const std::optional<FolderSuggestions>& shown,
                                                           const std::optional<std::string>& dismissed);

// The suggestions as a completion list, for the text that accepting one types.
CompletionList completion_list(const FolderSuggestions& suggestions);

}  // namespace app
