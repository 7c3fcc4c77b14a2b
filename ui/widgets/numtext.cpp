/*
 * Walks a name byte by byte and collects the first character of its words, split at spaces,
 * hyphens and dots.
 */
#include "ui/widgets/numtext.h"

#include <cstdint>

#include "core/utf8.h"

namespace quorl {

std::string initials(std::string_view name) {
    std::string out;
    bool word_start = true;
    std::size_t i = 0;
    while (i < name.size() && out.size() < kMaxInitialsBytes) {
        char c = name[i];
        if (c == ' ' || c == '-' || c == '.') {
            word_start = true;
            ++i;
            continue;
        }
        if (!word_start) {
            ++i;
            continue;
        }
        word_start = false;
        core::DecodedChar d = core::decode_utf8(name, i);
        i += d.length;
        std::uint32_t code = d.code;
        if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
        core::append_utf8(out, code);
        // The size counts bytes: "A" alone is 1 and goes on, "AL" is 2 and stops, "É" is 2 yet
        // goes on.
        if (code < 0x80 && out.size() > 1) break;
    }
    return out;
}

} // namespace quorl
