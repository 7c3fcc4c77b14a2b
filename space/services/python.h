#pragma once
// Python's interpreter goes by another name on each system: a stock Debian
// has only "python3", Windows has the "py" launcher. Commands the program
// writes name the one this system has, and a kept command that names one it
// lacks runs the one it has.

#include <string>
#include <string_view>

namespace services {

// The interpreter's name on `search_path`; "python" when it holds none.
std::string python_command_word(std::string_view search_path);

// `command` with its first word replaced by this system's interpreter when
// that word names Python ("python", "python3", "py") and `search_path` lacks
// it but holds another of its names; else `command` as it is.
std::string with_python_here(std::string_view command, std::string_view search_path);

}  // namespace services
