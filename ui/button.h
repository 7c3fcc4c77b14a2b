// The push button every overlay widget builds on: a row holding an optional
// leading icon, the label and an optional trailing icon, coloured by its
// variant, with its tooltip while the pointer rests on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/quorl.h"

namespace quorl {

// Button variants; 0 picks kButtonSecondary.
enum ButtonVariant : std::uint8_t {
    kButtonDefault = 0, kButtonSecondary = 1, kButtonPrimary = 2, kButtonGhost = 3,
    kButtonOutline = 4, kButtonDanger = 5,
};

struct ButtonOptions {
    std::optional<std::string_view> leading_icon;
    std::optional<std::string_view> trailing_icon;
    std::optional<std::string_view> tooltip;
    std::optional<Colour> icon_colour;
    bool disabled = false;
    bool selected = false; // drawn as pressed
    std::uint8_t size = 0; // 0 medium, 1 small, 2 large
    std::uint8_t density = 255;
    std::uint8_t variant = kButtonDefault;
};

struct ButtonResult {
    bool clicked = false;
    Response response;
    std::uint32_t id = 0;
    std::int32_t node = -1;
};

struct ButtonColours {
    Colour background = 0, hovered = 0, pressed = 0, content = 0, border = 0;
};
ButtonColours button_colours(const Ctx& ctx, std::uint8_t variant, bool selected);

// The id comes from the label, else from the tooltip of an icon-only button,
// else from the icon text. The button becomes the last interactive id and
// its row the last node, so callers may adjust it before the next widget.
ButtonResult button(Ctx& ctx, std::optional<std::string_view> label, std::optional<std::string_view> icon,
                    const ButtonOptions& options);

} // namespace quorl
