/*
 * Offers folder names for a half-typed cd argument. update_folder_suggestions takes the argument
 * out of the cursor line and hands it to suggest_folders, which splits it, reads one directory
 * from disk, filters, sorts and cuts the names; completion_list then repackages the result.
 * Nothing is cached here, so each lookup reads the directory again. An absent result means that
 * there is nothing to offer, whatever the reason.
 */
#include "app/panes/suggest.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/path.h"
#include "core/suggest.h"
#include "core/text.h"
#include "core/utf8.h"

namespace app {

namespace {

// Counts decoded characters, not bytes: "é" is two bytes and one character.
std::size_t char_count(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) pos += core::decode_utf8(text, pos).length;
    return count;
}

}  // namespace

// Expects query in lower case already, since only the names are lowered here. For "pan", Panes
// comes before japan, though j sorts before p.
bool suggestion_less(std::string_view query, std::string_view a, std::string_view b) {
    std::string la = core::ascii_lower(a), lb = core::ascii_lower(b);
    bool a_starts = la.starts_with(query), b_starts = lb.starts_with(query);
    if (a_starts != b_starts) return a_starts;
    return la < lb;
}

std::optional<FolderSuggestions> suggest_folders(std::string_view base_folder, std::string_view word) {
    const bool quoted = !word.empty() && word.front() == '"';
    // A word of quotes alone finds no other character; the clamp then makes rest empty.
    std::string_view rest = word.substr(std::min(word.find_first_not_of('"'), word.size()));
    // "src/pan splits into src/ and pan, three characters, just enough to go on.
    std::size_t separator = rest.find_last_of("\\/");
    std::string_view folder_part = separator == std::string_view::npos ? std::string_view{} : rest.substr(0, separator + 1);
    std::string_view name_part = separator == std::string_view::npos ? rest : rest.substr(separator + 1);
    const std::size_t typed = char_count(name_part);
    if (typed < min_suggested_name_chars) return std::nullopt;

    namespace fs = std::filesystem;
    fs::path folder = core::path_from_utf8(base_folder) / core::path_from_utf8(folder_part);
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) return std::nullopt;

    const std::string query = core::ascii_lower(name_part);
    std::vector<std::string> names;
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error) return std::nullopt;
        // An entry whose type cannot be read is passed over without ending the search.
        std::error_code type_error;
        if (!entries->is_directory(type_error)) continue;
        std::string name = core::path_to_utf8(entries->path().filename());
        if (core::valid_utf8(name) != name) continue;
        if (core::ascii_lower(name).find(query) != std::string::npos) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(),
              [&](const std::string& a, const std::string& b) { return suggestion_less(query, a, b); });
    // Cut after sorting, so that the best names are the ones kept.
    if (names.size() > max_folder_suggestions) names.resize(max_folder_suggestions);
    if (names.empty() || (names.size() == 1 && core::ascii_lower(names[0]) == query)) return std::nullopt;

    FolderSuggestions suggestions;
    suggestions.word = std::string(word);
    suggestions.candidates = std::move(names);
    suggestions.typed_length = typed;
    suggestions.quoted = quoted;
    return suggestions;
}

std::optional<FolderSuggestions> update_folder_suggestions(std::string_view cursor_line,
                                                           const std::optional<std::string>& folder,
                                                           const std::optional<FolderSuggestions>& shown,
                                                           const std::optional<std::string>& dismissed) {
    std::optional<std::string_view> argument = core::cd_argument(cursor_line);
    if (!argument || !folder) return std::nullopt;
    if (dismissed && *dismissed == *argument) return std::nullopt;
    std::optional<FolderSuggestions> found = suggest_folders(*folder, *argument);
    // Equal lists keep the old index valid; with other names the selection starts at the first
    // again.
    if (found && shown && shown->candidates == found->candidates) found->selected = shown->selected;
    return found;
}

CompletionList completion_list(const FolderSuggestions& suggestions) {
    return {suggestions.candidates, suggestions.selected, suggestions.typed_length, suggestions.quoted};
}

}  // namespace app
