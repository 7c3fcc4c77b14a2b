#pragma once
// Shell integration: the operating-system commands that shells write to
// report their folder, prompt starts, hyperlinks, clipboard requests and
// notifications, and the prompt mark that tells where the user's input line
// begins, with the view operations that depend on it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "term/terminal.h"

namespace term {

// Word the system's own shell adds to its prompt marks.
inline constexpr std::string_view own_shell_word = "tessaloo";

// `text` is the command after ESC ], valid UTF-8.
void osc_dispatch(Terminal& t, std::string_view text);

// The local path of a file URL's text after "file://".
std::string file_url_path(std::string_view text);

// Empties the scrollback and blanks the screen except the prompt and the
// line being typed.
void clear_keep_prompt(Terminal& t);
bool at_prompt_line(const Terminal& t);
// What has been typed at the prompt so far, up to the cursor.
std::optional<std::string> input_line_text(const Terminal& t);

// Hooks of the parser: after a line feed moved the cursor, and after each
// chunk of output.
void mark_after_line_feed(Terminal& t);
void mark_after_parse(Terminal& t);

}  // namespace term
