#pragma once
// Windows command lines: the program's arguments travel as one text that the
// started program splits again, so each word is quoted by the usual convention.
// The command processor (cmd.exe) reads such a text by rules of its own: a
// double quote turns its quoting on or off, and a line break ends the command.

#include <optional>
#include <string>
#include <string_view>

namespace plat {

// `word` quoted (only when it needs it) so that the program's argument parser
// gives it back unchanged.
std::string quote_command_word(std::string_view word);

// One argument of a batch file, quoted by cmd.exe's rules: a word holding a
// blank, a quote or a character cmd.exe divides or acts on is enclosed in
// double quotes, a quote inside it is written twice and the backslashes
// before a quote are doubled. Each argument is then one argument of the
// script (one %1 ... %9), all of it inside cmd.exe's quotes however often the
// script hands it on with %*, and a program that the script hands it to
// (one that reads its command line by the current C runtime's rules, as
// Node.js does for the npm tools' scripts) receives it unchanged. Nothing
// when no quoting can carry the word through: cmd.exe expands % even inside
// quotes, a line break ends its command, a script may take the quotes off
// (%~1) and so bare & | < > ^, and no command line holds a NUL.
std::optional<std::string> quote_batch_word(std::string_view word);

// A user's command text for `cmd.exe /c`, which runs one line: the lines of
// a text of several lines run one after another, as in a batch file, joined
// by cmd.exe's separator & (with no blank, which echo would print). A line
// that leaves a quote open has it closed at its end, where a batch file's
// line ends it too. Empty lines are dropped; a text of one line comes back
// unchanged.
std::string cmd_command_text(std::string_view text);

// The whole command line that has cmd.exe run a user's command text:
// `cmd.exe /d /s /c "TEXT"`, the text (cmd_command_text) inside one outer
// pair of quotes that /s takes off, so that its own quotes and operators
// reach cmd.exe as written.
std::string command_processor_line(std::string_view text);

}  // namespace plat
