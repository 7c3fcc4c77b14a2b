#pragma once
// The program a command line for cmd.exe starts with, found on PATH before
// cmd sees the line: cmd looks in its current folder first, where a project
// could hold a program of the same name (an npm.exe beside package.json).

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace plat::win32 {

// Where the first word of a command line stands, quotes excluded.
struct CommandWord {
    std::size_t begin = 0;  // of the word itself, past an opening quote
    std::size_t end = 0;
    bool quoted = false;
};

// The first word of `text` after blanks and a leading "@"; it ends at a
// blank or one of cmd's operators (& | < > ( )). Nothing for an empty line.
std::optional<CommandWord> first_command_word(std::string_view text);

// Whether cmd runs the word itself (echo, set, cd, if, ...), also written as
// "echo." or "cd\".
bool is_cmd_builtin(std::string_view word);

// The line with its first word, when a bare program name, replaced by the
// quoted full path found on `search_path` with `extensions`; a builtin, a
// path, a word holding a variable and an empty line stay as they are. A bare
// name found nowhere is an error in plain words: "npm was not found on PATH".
std::expected<std::string, std::string> with_program_resolved(std::string_view text, std::wstring_view search_path,
                                                              std::wstring_view extensions);

}  // namespace plat::win32
