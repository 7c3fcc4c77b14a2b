/*
 * Finds the first command of a cmd.exe line and replaces a bare program name with its full quoted
 * path. The word is held as offsets into the text, so everything around it is kept unchanged.
 * Built-in commands, and names that are not bare, pass through as they are; only a bare name that
 * the search does not find is an error.
 */
#include "plat/win32/commandword.h"

#include <optional>

#include "plat/win32/program_lookup.h"
#include "plat/win32/wide.h"

namespace plat::win32 {

namespace {

constexpr std::string_view kBlanks = " \t";

// The commands cmd.exe carries out itself.
constexpr std::string_view kBuiltins[] = {
    "assoc", "break",  "call",  "cd",     "chdir", "cls",   "color",    "copy",  "date",   "del",   "dir",
    "echo",  "endlocal", "erase", "exit", "for",   "ftype", "goto",     "if",    "md",     "mkdir", "mklink",
    "move",  "path",   "pause", "popd",   "prompt", "pushd", "rd",      "rem",   "ren",    "rename", "rmdir",
    "set",   "setlocal", "shift", "start", "time",  "title", "type",    "ver",   "verify", "vol"};

}  // namespace

std::optional<CommandWord> first_command_word(std::string_view text) {
    std::size_t at = text.find_first_not_of(kBlanks);
    if (at == std::string_view::npos) return std::nullopt;
    // One leading '@' is skipped, along with blanks after it; a line holding nothing else has no
    // command.
    if (text[at] == '@') at = text.find_first_not_of(kBlanks, at + 1);
    if (at == std::string_view::npos) return std::nullopt;
    CommandWord word;
    if (text[at] == '"') {
        word.quoted = true;
        word.begin = at + 1;
        // Inside quotes, blanks and operators are part of the name. A missing closing quote lets
        // the word run to the end of the text.
        const std::size_t close = text.find('"', word.begin);
        word.end = close == std::string_view::npos ? text.size() : close;
    } else {
        word.begin = at;
        word.end = text.find_first_of(" \t&|<>()", at);  // a blank or an operator
        if (word.end == std::string_view::npos) word.end = text.size();
    }
    // Empty quotes, or an operator right at the start, leave no word.
    if (word.end == word.begin) return std::nullopt;
    return word;
}

bool is_cmd_builtin(std::string_view word) {
    // cmd reads "echo." and "cd\" as the command before the mark.
    const std::size_t mark = word.find_first_of("./\\:+=,;[]");
    // Without a mark this is npos and the whole word is compared.
    std::string name(word.substr(0, mark));
    // The list is in lower case, so "ECHO" must be folded to match.
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (std::string_view builtin : kBuiltins)
        if (name == builtin) return true;
    return false;
}

std::expected<std::string, std::string> with_program_resolved(std::string_view text, std::wstring_view search_path,
                                                              std::wstring_view extensions) {
    const std::optional<CommandWord> word = first_command_word(text);
    if (!word) return std::string(text);
    const std::string_view name = text.substr(word->begin, word->end - word->begin);
    // A name with % or ! may hold a variable that cmd expands later, so it cannot be looked up
    // yet.
    if (name.find_first_of("%!") != std::string_view::npos || is_cmd_builtin(name)) return std::string(text);
    if (!is_bare_program_name(widen(name))) return std::string(text);
    const std::optional<std::wstring> found = find_program(widen(name), search_path, extensions);
    if (!found) return std::unexpected(std::string(name) + " was not found on PATH");
    // The offsets exclude the quotes, so both are taken in here, or the result would have two
    // pairs. For "npm" ci in the text, begin 1 and end 4 give the range 0 to 5. An unclosed quote
    // has no closing mark to take in.
    const std::size_t from = word->quoted ? word->begin - 1 : word->begin;
    const std::size_t to = word->quoted && word->end < text.size() ? word->end + 1 : word->end;
    return std::string(text.substr(0, from)) + "\"" + narrow(*found) + "\"" + std::string(text.substr(to));
}

}  // namespace plat::win32
