// Tab completion of the word that ends at the cursor: command names in
// command position, file and folder names elsewhere.

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/path.h"
#include "core/width.h"
#include "plat/host.h"
#include "shell/editor.h"
#include "shell/exec.h"
#include "shell/names.h"
#include "shell/text.h"

namespace shell {
namespace {

// Limits how many names one Tab prints; with 130 candidates the list ends in "... and 10 more".
constexpr std::size_t max_listed = 120;

struct Candidate {
    std::string name;
    bool is_folder = false;
};

// `start` is a byte offset into the line and takes in an opening quote, while `text` has the
// quotes removed. A replacement therefore covers the quotes as well and has to write them again.
struct WordAtCursor {
    std::size_t start = 0;
    std::string text;
    // The quote still open at the cursor, or the one closed by the character just before it.
    std::optional<char> open_quote;
    bool command_position = true;
};

// Reads from the start of the line, since only what comes before can tell whether a blank or
// separator is quoted. For `cat "my fi` with the cursor at the end, the word starts at 4, its text
// is "my fi", the open quote is `"` and it is not in command position.
WordAtCursor scan_word(std::string_view line, std::size_t cursor) {
    WordAtCursor word;
    bool next_command = true;
    std::optional<char> quote;
    bool just_closed = false;
    char closed_quote = 0;
    for (std::size_t i = 0; i < cursor;) {
        char c = line[i];
        std::size_t length = decode_at(line, i).length;
        // Cleared for each character, so only a quote that closes directly before the cursor
        // counts.
        just_closed = false;
        if (quote) {
            if (c == *quote) {
                closed_quote = c;
                quote.reset();
                just_closed = true;
            } else {
                word.text.append(line.substr(i, length));
            }
        } else if (c == ' ' || c == '\t' || c == ';' || c == '&' || c == '|' || c == '<' || c == '>') {
            // After one of these a command name is expected, after a redirection a file name.
            // Blanks leave `next_command` alone, so in `ls | so` it survives the space and "so" is
            // completed as a command.
            if (c == ';' || c == '&' || c == '|') next_command = true;
            if (c == '<' || c == '>') next_command = false;
            word.text.clear();
            word.start = i + 1;
            // Taken when the word begins, because the word's own first character turns
            // `next_command` off.
            word.command_position = next_command;
        } else if (c == '"' || c == '\'') {
            // Also right after a closing quote: a doubled quote opens a new
            // stretch and adds nothing.
            quote = c;
            next_command = false;
        } else {
            word.text.append(line.substr(i, length));
            next_command = false;
        }
        i += length;
    }
    if (quote)
        word.open_quote = quote;
    else if (just_closed)
        word.open_quote = closed_quote;
    return word;
}

bool starts_with_ignore_case(std::string_view name, std::string_view prefix) {
    return lower_text(name).starts_with(lower_text(prefix));
}

std::string entry_name(const std::filesystem::directory_entry& entry) {
    return valid_utf8(core::path_to_utf8(entry.path().filename()));
}

// A name that starts with its only dot has no stem and is refused. The extension is compared in
// lower case, so "tool.EXE" is looked up as "exe"; `stem` is written only on success.
bool has_program_extension(std::string_view file, std::string& stem) {
    std::size_t dot = file.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    std::string ext = ascii_lower(file.substr(dot + 1));
    if (std::find(program_extensions.begin(), program_extensions.end(), ext) == program_extensions.end()) return false;
    stem = std::string(file.substr(0, dot));
    return true;
}

// The same name may be added several times, from the tables and from several folders;
// `complete_at_cursor` drops the repeats. Without a search path only the tables are used.
std::vector<Candidate> command_candidates(const std::string& prefix, const std::optional<std::string>& path) {
    std::vector<Candidate> out;
    const auto add_table = [&](const auto& table) {
        for (std::string_view name : table)
            if (starts_with_ignore_case(name, prefix)) out.push_back({std::string(name), false});
    };
    add_table(state_builtins);
    add_table(standalone_builtins);
    add_table(cmd_commands);
    if (!path) return out;
    const bool windows = plat::command_rules().windows_lookup;
    for (const std::string& folder : split_search_path(*path)) {
        // Fresh for each folder, so one that is missing or unreadable is passed over and the
        // search goes on.
        std::error_code ec;
        std::filesystem::directory_iterator it(core::path_from_utf8(folder), ec);
        for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            std::string name = entry_name(*it);
            std::string stem;
            if (windows) {
                if (!has_program_extension(name, stem)) continue;
            } else {
                // Linux: programs are the runnable files, named as they are.
                if (!plat::is_runnable_file(core::path_to_utf8(it->path()))) continue;
                stem = name;
            }
            if (starts_with_ignore_case(stem, prefix)) out.push_back({stem, false});
        }
    }
    return out;
}

// An unreadable folder gives no candidates. Names that begin with a dot are offered only when the
// typed prefix does too.
std::vector<Candidate> path_candidates(const std::string& folder, const std::string& prefix) {
    std::vector<Candidate> out;
    std::error_code ec;
    std::filesystem::directory_iterator it(core::path_from_utf8(folder.empty() ? "." : folder), ec);
    bool dot_prefix = prefix.starts_with(".");
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string name = entry_name(*it);
        if (name.starts_with(".") && !dot_prefix) continue;
        if (!starts_with_ignore_case(name, prefix)) continue;
        std::error_code dir_ec;
        out.push_back({name, std::filesystem::is_directory(it->path(), dir_ec)});
    }
    return out;
}

// The longest beginning of the first name that every name shares, letters
// compared by their lower-case forms.
std::string common_beginning(const std::vector<Candidate>& candidates) {
    // Needs at least one candidate. For "Readme" and "Reader" the result is "Read", spelled as in
    // the first name.
    const std::string& first = candidates[0].name;
    std::size_t length = first.size();
    for (std::size_t c = 1; c < candidates.size(); ++c) {
        const std::string& other = candidates[c].name;
        // Two positions, because letters that match by lower-case form can take different numbers
        // of bytes.
        std::size_t a = 0, b = 0;
        while (a < length && b < other.size()) {
            Decoded x = decode_at(first, a);
            Decoded y = decode_at(other, b);
            if (lower_char(x.ch) != lower_char(y.ch)) break;
            a += x.length;
            b += y.length;
        }
        length = std::min(length, a);
    }
    return first.substr(0, length);
}

std::size_t char_count(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); i += decode_at(text, i).length) ++n;
    return n;
}

// True for white space and for characters that would divide the word, quote part of it or start a
// variable.
bool needs_quoting(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        Decoded d = decode_at(text, i);
        if (is_white_space(d.ch)) return true;
        i += d.length;
    }
    return text.find_first_of(";|&<>'\"$") != std::string_view::npos;
}

// Replaces the bytes from `word_start` to the cursor and leaves what follows the cursor in place.
// A quote the user already typed is kept, otherwise one is added only if the text needs it.
void replace_word(LineEditor& editor, std::size_t word_start, std::string_view text, std::optional<char> open_quote,
                  bool close, bool add_space) {
    std::string result;
    std::optional<char> quote = open_quote;
    // Variables are expanded inside double quotes but not inside single ones, so a name with `$`
    // gets single quotes.
    if (!quote && needs_quoting(text)) quote = text.find('$') != std::string_view::npos ? '\'' : '"';
    if (quote) {
        std::string_view rest = text;
        // `~` means the home folder only outside quotes, so it stays in front of them: `~/my dir`
        // becomes `~/"my dir"`.
        if (rest.starts_with("~/") || rest.starts_with("~\\")) {
            result += rest.substr(0, 2);
            rest.remove_prefix(2);
        }
        result += *quote;
        for (char c : rest) {
            result += c;
            // A quote inside the text is doubled to stand for itself: `it's$5` is written as
            // `'it''s$5'`.
            if (c == *quote) result += c;
        }
        if (close) result += *quote;
    } else {
        result = std::string(text);
    }
    if (add_space) result += ' ';
    editor.line.replace(word_start, editor.cursor - word_start, result);
    editor.cursor = word_start + result.size();
}

EditResult list_candidates(LineEditor& editor, EditorOutput& out, const std::vector<Candidate>& candidates,
                           const std::string& separator) {
    out.pending += "\r\n";
    std::size_t shown = std::min(candidates.size(), max_listed);
    std::vector<std::string> items;
    std::size_t widest = 0;
    for (std::size_t i = 0; i < shown; ++i) {
        items.push_back(candidates[i].name + (candidates[i].is_folder ? separator : ""));
        widest = std::max(widest, core::text_width(items.back()));
    }
    std::size_t column = widest + 2;
    std::size_t width = static_cast<std::size_t>(std::max(1, editor.console.width()));
    // With 80 columns and a widest name of 18, each column takes 20 and a row holds 4. A console
    // narrower than one column still gets one name per row.
    std::size_t per_row = std::max<std::size_t>(1, width / column);
    for (std::size_t i = 0; i < items.size(); ++i) {
        out.pending += items[i];
        if ((i + 1) % per_row == 0 || i + 1 == items.size())
            out.pending += "\r\n";
        else
            out.pending.append(column - core::text_width(items[i]), ' ');
    }
    if (candidates.size() > max_listed)
        out.pending += "... and " + std::to_string(candidates.size() - max_listed) + " more\r\n";
    // The list pushed the prompt to a new row, so its marks are sent again before the caller
    // redraws the line.
    return write_pane_marks(editor, out);
}

}  // namespace

// `typed_folder` goes back into the line as the user wrote it, and `folder` is the form used for
// reading: `~/Doc` keeps "~/" in the line while the home folder is searched for "Doc". With no
// candidates the line is just redrawn.
EditResult complete_at_cursor(LineEditor& editor, EditorOutput& out) {
    WordAtCursor word = scan_word(editor.line, editor.cursor);
    std::size_t slash = word.text.find_last_of("/\\");
    std::string typed_folder = slash == std::string::npos ? "" : word.text.substr(0, slash + 1);
    std::string prefix = slash == std::string::npos ? word.text : word.text.substr(slash + 1);
    std::string folder = typed_folder;
    if (typed_folder.starts_with("~/") || typed_folder.starts_with("~\\")) {
        std::string home = home_folder();
        if (!home.empty()) folder = home + typed_folder.substr(1);
    }

    // A slash, or a leading `.` or `~`, makes the word a path even where a command is expected.
    bool commands = slash == std::string::npos && word.command_position &&
                    (word.text.empty() || (word.text[0] != '.' && word.text[0] != '~'));
    std::vector<Candidate> candidates =
        commands ? command_candidates(prefix, editor.commands.path) : path_candidates(folder, prefix);

    std::vector<std::pair<std::string, Candidate>> keyed;
    for (Candidate& c : candidates) keyed.emplace_back(lower_text(c.name), std::move(c));
    // Brings equal names together, as the check for repeats below compares neighbours only. Being
    // stable, it keeps the built-in ahead of a program with the same name.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    candidates.clear();
    for (auto& [key, c] : keyed)
        if (candidates.empty() || !ascii_iequals(candidates.back().name, c.name)) candidates.push_back(std::move(c));

    const bool backslash = plat::command_rules().windows_lookup && word.text.find('/') == std::string::npos;
    const std::string separator(1, backslash ? '\\' : '/');

    // A file or command is finished with a space, a folder with a separator so that typing can go
    // on. The quote is closed in both cases; another Tab still works because `scan_word` reports a
    // quote that has just closed.
    if (candidates.size() == 1) {
        const Candidate& only = candidates[0];
        replace_word(editor, word.start, typed_folder + only.name + (only.is_folder ? separator : ""),
                     word.open_quote, true, !only.is_folder);
    } else if (candidates.size() > 1) {
        std::string common = common_beginning(candidates);
        // Compares characters, not bytes, since a match may differ from the prefix in case. With
        // "Readme" and "Reader", Tab after "re" writes "Read"; the next Tab gains nothing and
        // lists both. The partial name's quote is left open for more typing.
        if (char_count(common) > char_count(prefix)) {
            replace_word(editor, word.start, typed_folder + common, word.open_quote, false, false);
        } else if (auto listed = list_candidates(editor, out, candidates, separator); !listed) {
            return listed;
        }
    }
    return redraw_line(editor, out);
}

}  // namespace shell
