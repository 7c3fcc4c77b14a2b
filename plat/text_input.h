#pragma once
// Typed text as the application receives it: UTF-16 pairs joined, control
// characters never passed on as text (Enter, Tab and the like arrive as keys).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// True when the UTF-8 text holds a character below U+0020 or in U+007F..U+009F.
bool has_control_character(std::string_view text);
// The text without those characters.
std::string without_control_characters(std::string_view text);

// UTF-8 of one code point; U+FFFD for a surrogate or a value past U+10FFFF.
std::string utf8_of(char32_t code_point);

// Joins the UTF-16 units that a character message delivers one at a time.
class SurrogatePairer {
public:
    // The text of the unit (or of the pair it completes); nothing while a high
    // surrogate waits for its partner, and for a low surrogate without one.
    std::optional<std::string> feed(char16_t unit);

private:
    char16_t pending_high_ = 0;
};

}  // namespace plat
