#include "core/suggest.h"

#include "core/names.h"
#include "core/utf8.h"

namespace core {

std::optional<std::string_view> cd_argument(std::string_view line) {
    std::uint32_t previous = 0;
    for (std::size_t pos = 0; pos < line.size();) {
        bool qualifies = pos == 0 || is_white_space(previous) || previous == '>' || previous == '$' ||
                         previous == '#' || previous == '%';
        if (qualifies && line.substr(pos).starts_with("cd ")) return line.substr(pos + 3);
        DecodedChar c = decode_utf8(line, pos);
        previous = c.code;
        pos += c.length;
    }
    return std::nullopt;
}

}  // namespace core
