// The code view: read-only code or command text in a framed box with an
// optional header (icon, title, language badge, copy button), syntax
// colours, optional line numbers and highlighted lines, in a scroll area.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/quorl.h"

namespace quorl {

constexpr std::uint32_t kCodeScrollKey = 0x5C0D;
constexpr float kCodeFontSize = 13;

struct CodeViewOptions {
    bool padding_given = false;
    float padding = 0;
    std::optional<std::string_view> language; // also the title when none is given
    std::optional<std::string_view> title;
    std::int32_t first_highlight = 0; // 1-based; 0 for none
    std::int32_t last_highlight = 0;  // below 1: the first
    float max_height = 0;             // 0: none
    float font_size = 0;              // 0: 13
    bool line_numbers = false;
    bool no_header = false;
    std::uint8_t density = 255;
};

// Lines shown for a text: a final line feed adds no empty line, and the
// empty text is one line.
std::int32_t code_line_count(std::string_view text);

// Returns the view's id, which also becomes the frame's last widget id.
std::uint32_t code_view(Ctx& ctx, std::string_view label, std::string_view code, const CodeViewOptions& options = {});

} // namespace quorl
