#pragma once
// Windows command lines: the program's arguments travel as one text that the
// started program splits again, so each word is quoted by the usual convention.

#include <string>
#include <string_view>

namespace plat {

// `word` quoted (only when it needs it) so that the program's argument parser
// gives it back unchanged.
std::string quote_command_word(std::string_view word);

}  // namespace plat
