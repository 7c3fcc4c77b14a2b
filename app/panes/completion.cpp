/*
 * Builds the bytes typed into a pane when a completion is taken, and recognises agent folders in
 * the home folder. The insert text first deletes what was typed, then writes the candidate, and
 * completion_needs_quotes decides the quoting unless the word already began with a quote.
 */
#include "app/panes/completion.h"

#include <system_error>

#include "core/names.h"
#include "core/path.h"
#include "core/utf8.h"

namespace app {

namespace {

constexpr char delete_byte = 0x7F;
constexpr std::string_view agent_dir_prefix = ".claud";

}  // namespace

bool completion_needs_quotes(std::string_view name) {
    for (std::size_t pos = 0; pos < name.size();) {
        core::DecodedChar c = core::decode_utf8(name, pos);
        if (core::is_white_space(c.code)) return true;
        if (c.code < 128 && completion_quote_chars.find(static_cast<char>(c.code)) != std::string_view::npos) {
            return true;
        }
        pos += c.length;
    }
    return false;
}

std::string completion_insert_text(const CompletionList& list) {
    std::string out(list.erase_count, delete_byte);
    // With no candidate to insert, the typed name is still erased.
    if (list.highlighted >= list.candidates.size()) return out;
    const std::string& name = list.candidates[list.highlighted];
    if (list.quoted) {
        out += name;
        out += '"';
    } else if (completion_needs_quotes(name)) {
        // With erase_count 2 and "my dir" this gives two DELs and then "my dir" inside double
        // quotes.
        out += '"';
        out += name;
        out += '"';
    } else {
        out += name;
    }
    return out;
}

bool is_agent_config_dir(const std::filesystem::directory_entry& entry) {
    std::string name = core::valid_utf8(core::path_to_utf8(entry.path().filename()));
    if (!name.starts_with(agent_dir_prefix)) return false;
    // The error code keeps an unreadable folder from throwing; it then counts as no match.
    std::error_code error;
    return std::filesystem::is_directory(entry.path() / "projects", error);
}

}  // namespace app
