/*
 * Cleans a name by counting whole characters, not bytes, and trims again since the cut may leave a
 * trailing space.
 */
#include "core/names.h"

#include "core/utf8.h"

namespace core {

std::string clean_name(std::string_view text) {
    std::string_view trimmed = trim_white_space(text);
    std::size_t pos = 0;
    for (std::size_t chars = 0; pos < trimmed.size() && chars < max_name_chars; ++chars) {
        pos += decode_utf8(trimmed, pos).length;
    }
    return std::string(trim_white_space(trimmed.substr(0, pos)));
}

}  // namespace core
