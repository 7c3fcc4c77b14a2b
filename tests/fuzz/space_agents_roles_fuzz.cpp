// Random role files into the role reader. Whatever the file holds, the
// reader gives a role or a message; a role it gives has a valid name, a
// known icon, a trimmed prompt that is not empty and allow entries inside
// the project, and written back it reads as the same role (for list entries
// without the characters the list form itself uses, and a prompt without a
// carriage return: the reader turns each CR LF it meets into LF, so a run of
// CRs before a LF loses one each time it is read).

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/names.h"
#include "space/agents/roles.h"

namespace {

bool plain_entries(const std::vector<std::string>& items) {
    for (const std::string& item : items)
        if (item.find_first_of(",\"'[]#") != std::string::npos) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first line is the role's name, the rest the file.
    const std::size_t line_end = input.find('\n');
    const std::string_view name = line_end == std::string_view::npos ? "role" : input.substr(0, line_end);
    const std::string_view text = line_end == std::string_view::npos ? input : input.substr(line_end + 1);
    auto parsed = agents::parse_role_file(name, text);
    if (!parsed) {
        if (parsed.error().empty()) std::abort();
        return 0;
    }
    const agents::Role& role = *parsed;
    if (!agents::role_name_valid(role.name) || role.name != name) std::abort();
    if (!agents::role_icon_glyph(role.icon)) std::abort();
    if (role.prompt.empty() || core::trim_white_space(role.prompt) != role.prompt) std::abort();
    for (const std::string& entry : role.allow)
        if (entry.find(':') != std::string::npos || entry.starts_with('/') || entry.starts_with('\\')) std::abort();
    if (plain_entries(role.allow) && plain_entries(role.skills) && role.prompt.find('\r') == std::string::npos) {
        auto again = agents::parse_role_file(role.name, agents::write_role_file(role));
        if (!again || *again != role) std::abort();
    }
    return 0;
}
