#include "space/services/python.h"

#include <array>

#include "plat/search_path.h"

namespace services {

std::string python_command_word(std::string_view search_path) {
    return std::string(plat::python_on_path(search_path).value_or("python"));
}

std::string with_python_here(std::string_view command, std::string_view search_path) {
    const std::size_t end = command.find(' ');
    const std::string_view first = command.substr(0, end);
    constexpr std::array<std::string_view, 3> pythons{"python", "python3", "py"};
    bool names_python = false;
    for (std::string_view name : pythons) names_python = names_python || first == name;
    if (!names_python || plat::find_program_on_path(search_path, first)) return std::string(command);
    const auto here = plat::python_on_path(search_path);
    if (!here) return std::string(command);
    return std::string(*here) + std::string(end == std::string_view::npos ? std::string_view{} : command.substr(end));
}

}  // namespace services
