// Custom drawing and disclosure widgets: the canvas a view paints into
// itself, the stat card, the hover card that explains the widget drawn just
// before it, and the dismissable banner that slides open and closed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "ui/widgets/controls.h"
#include "ui/quorl.h"

namespace quorl {

// ---- canvas ----------------------------------------------------------------------

// Drawn at paint time with the canvas's final rectangle; the painter's clip
// is narrowed to it.
using CanvasPaint = std::function<void(Ctx&, Rect)>;

struct CanvasResponse {
    Rect rect;              // last frame's rectangle; zeros in the first frame
    float pointer_x = 0;    // pointer minus the rectangle's top-left corner
    float pointer_y = 0;
    bool hovered = false, held = false, clicked = false, double_clicked = false;
};

// A reserved rectangle that reports the pointer; no Tab focus, and a press
// that began on it stays held while it moves outside.
CanvasResponse canvas(Ctx& ctx, std::optional<std::string_view> label, Size width, Size height,
                      CanvasPaint paint = {});

// ---- stat card -------------------------------------------------------------------

struct StatCardOptions {
    PaddingOverrides padding;
    std::optional<Size> width; // fill when absent
    std::optional<std::string_view> delta_text;
    std::span<const float> sparkline;
    std::optional<std::string_view> icon;
    float delta = 0;     // percent
    bool invert = false; // a fall is good
    std::uint8_t density = 255;
};

void stat_card(Ctx& ctx, std::string_view title, std::string_view value, const StatCardOptions& options = {});
// "+12.3%": a sign always, one decimal.
std::string signed_percent(float delta);

// ---- hover card ------------------------------------------------------------------

constexpr std::uint32_t kHoverCardStateKey = 0x4C4C;
constexpr std::uint32_t kHoverCardPopupKey = 0x4C4D;
constexpr double kHoverCardCloseDelay = 0.2;

struct HoverCardOptions {
    PaddingOverrides padding;
    float width = 0;      // 300 when 0 or less
    float open_delay = 0; // seconds; 0.45 when 0 or less
    std::uint8_t density = 255;
    std::uint8_t placement = kBelowLeft;
    // Opens the card now, without a hover: it then stays open until the
    // pointer has been over it and left, Escape, or a press elsewhere.
    bool open_now = false;
};

struct HoverCardState {
    double hover_start = 0; // frame clock seconds, 0 none
    double left_at = 0;
    bool held = false; // opened by open_now and not hovered since
};

// True while the card is shown; the caller then adds its content and calls
// end_popup. Anchors to the widget declared just before.
bool hover_card(Ctx& ctx, std::string_view label, const HoverCardOptions& options = {});

// ---- banner ------------------------------------------------------------------------

constexpr std::uint32_t kBannerKey = 0xBA22;
constexpr std::uint32_t kBannerRowKey = 0xBA23;

struct BannerOptions {
    std::optional<float> action_height;
    PaddingOverrides padding;
    std::optional<std::string_view> icon;
    std::optional<std::string_view> action;
    bool dismissible = false;
    std::uint8_t density = 255;
    std::uint8_t tone = 0; // 0/8 accent, 1 blue, 2 green, 3 amber, 4 red, 5 purple, 6 teal, 7 magenta
};

struct BannerState {
    float presence = 0, velocity = 0;
    float full_height = 0;
    bool initialised = false;
};

// A full-width message strip; visible (when given) is cleared by its close
// button. True when the action button was clicked.
bool banner(Ctx& ctx, std::string_view message, bool* visible, const BannerOptions& options = {});

} // namespace quorl
