// The push button every view draws its actions, toolbar icons, dialog
// choices and close crosses with: a text label, an icon or both, in one of
// six looks, three sizes and three densities, with animated hover, press and
// keyboard focus, a loading spinner and an optional tooltip with a shortcut.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/quorl.h"
#include "ui/widgets/spacing.h"

namespace quorl {

// Auto becomes Ghost for icon buttons and inside a toolbar, else Secondary.
enum ButtonVariant : std::uint8_t {
    kButtonAuto = 0, kButtonSecondary = 1, kButtonPrimary = 2, kButtonOutline = 3, kButtonGhost = 4,
    kButtonDanger = 5, kButtonLink = 6,
};

enum ControlSize : std::uint8_t { kSizeMedium = 0, kSizeSmall = 1, kSizeLarge = 2 };

// A zero field is not given.
struct ButtonOptions {
    float height = 0;     // above 0: replaces the size and density height
    // A side not given falls back to the theme's button padding, then to
    // the size's own.
    std::optional<float> padding_top, padding_right, padding_bottom, padding_left;
    float width = 0;
    std::uint8_t width_kind = 0; // as LabelOptions' width_kind; 0 none
    std::optional<std::string_view> icon;          // leading icon of a label button
    std::optional<std::string_view> trailing_icon; // after the label
    std::optional<std::string_view> tooltip;       // also enters an icon button's id
    std::optional<std::string_view> shortcut;      // shown in the tooltip
    Colour text_colour = 0;                        // non-zero: replaces the look's; markers allowed
    bool disabled = false;
    bool loading = false; // a spinner replaces the icon; no clicks
    bool full_width = false;
    bool selected = false; // toggled-on look of Secondary and Ghost
    std::uint8_t size = kSizeMedium;
    std::uint8_t density = 255; // 255: the theme's
    std::uint8_t variant = kButtonAuto;
};

// Animation values kept under the button's id.
struct ButtonState {
    float scale = 0; // press spring; 0 is read as 1
    float scale_velocity = 0;
    float hover = 0;
    float focus_ring = 0;
};

struct ButtonColours {
    Colour background = 0, background_hover = 0, background_pressed = 0, text = 0, border = 0, border_hover = 0;
};

// The look of a variant (Auto counts as Secondary) under the current theme.
ButtonColours button_colours(const Ctx& ctx, std::uint8_t variant, bool selected);

// True in the frame the button was clicked, unless loading or disabled.
// Afterwards the context's last-widget id is the button's id and its
// last node the button's node, for callers that size or decorate it.
bool button(Ctx& ctx, std::optional<std::string_view> label, std::optional<std::string_view> icon,
            const ButtonOptions& options = {});
bool label_button(Ctx& ctx, std::string_view label, const ButtonOptions& options = {});
// Square, showing one icon glyph.
bool icon_button(Ctx& ctx, std::string_view icon, const ButtonOptions& options = {});

// The id an icon button takes: from the icon, or from the tooltip and the
// icon together when a tooltip is given.
std::uint32_t icon_button_id(const Ctx& ctx, std::string_view icon, std::optional<std::string_view> tooltip);

// Keyboard focus ring drawn after the node, faded by amount 0..1; `inside`
// keeps it within the node's box (see paint_focus_ring_inside).
void focus_ring(Ctx& ctx, std::int32_t node, float amount, bool inside = false);
// Takes a button's own focus ring off its node (its after-children paint)
// and gives the ring's fade amount, for a container to draw the ring after
// what would paint over it (a neighbour, its own border).
float take_focus_ring(Ctx& ctx, std::int32_t node, std::uint32_t id);

// Key of the icon cross-fade's state: the button id XOR this.
constexpr std::uint32_t kIconFadeKey = 0x1C05A9;
constexpr std::size_t kMaxFadeIcon = 7; // bytes of an icon text kept

struct IconFadeState {
    std::string current, previous;
    float progress = 1;
    bool has_current = false;
};

// An icon glyph that cross-fades (old out shrinking, new in growing) when
// its text changes between frames.
void cross_fade_icon(Ctx& ctx, std::uint32_t id, std::string_view icon, float size, Colour colour);

// Toolbar scopes: Auto buttons inside draw as Ghost.
void begin_toolbar(Ctx& ctx);
void end_toolbar(Ctx& ctx);

} // namespace quorl
