#pragma once
// The Zen pill: while the agents work, a small orb in the screen's corner
// stands in for the main window, and a short calming phrase shows beside it
// while the pointer rests on the orb. Its geometry, its working rule, its
// phrases and its picture; the window that shows it is the platform's.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/fonts.h"

namespace zen {

// Physical pixels at a UI scale: the orb's box, the margin to the work
// area's edges and the phrase area left of the orb.
struct PillGeometry {
    std::int32_t orb = 0, margin = 0, phrase_area = 0;
    std::int32_t width() const { return phrase_area + orb; }
};
PillGeometry pill_geometry(float scale);

// The pill's top-left corner in a work area (left, top, right, bottom).
struct PillPoint {
    std::int32_t x = 0, y = 0;
    friend bool operator==(const PillPoint&, const PillPoint&) = default;
};
PillPoint pill_position(const PillGeometry& geometry, std::int32_t work_right, std::int32_t work_bottom);

// Whether the pointer (screen pixels) rests on the orb of a pill at `at`.
bool orb_hovered(const PillGeometry& geometry, PillPoint at, std::int32_t x, std::int32_t y);

// Alert mode: the orb alone stands in a band beside the alert, `addition`
// pixels larger than the 8-pixel dot it is at rest; (x, y) is the band's
// left-centre reference and top.
struct OrbAnchor {
    std::int32_t x = 0, y = 0, band = 0, addition = 0;
    friend bool operator==(const OrbAnchor&, const OrbAnchor&) = default;
};
// The anchor that makes the orb fill the alert card's icon square (screen
// pixels, `size` square).
OrbAnchor alert_icon_anchor(std::int32_t icon_x, std::int32_t icon_y, std::int32_t size, float scale);
struct OrbPlace {
    std::int32_t x = 0, y = 0, size = 0;
    friend bool operator==(const OrbPlace&, const OrbPlace&) = default;
};
// Where the alert-mode orb's window goes and how large it is.
OrbPlace alert_orb_place(const OrbAnchor& anchor, float scale);

// What the working rule needs of one pane.
struct PillPane {
    bool agent_session = false;
    bool closing = false;
    bool busy = false;
};
// At least one pane has an agent session and every such pane that is not
// closing is busy.
bool agents_working(std::span<const PillPane> panes);

inline constexpr double kPhraseSeconds = 3.5;
struct PillPhrase {
    std::string_view text;
    double fade = 0;  // 0 to 1: each phrase fades in and out over 0.35 s
};
// The second phrase names the agents at work: "Claude is still working",
// "Codex is still working", or with both kinds "Your agents are still
// working"; an agent of no known kind is "Your agent".
std::string still_working_phrase(std::span<const std::string_view> agents);
// The phrase after `hover_seconds` of hovering.
PillPhrase pill_phrase(double hover_seconds, std::string_view still_working = "Claude is still working");

// JetBrains Mono Medium at 13 x scale.
render::SizedFont load_pill_font(float scale);

// The pill's picture: geometry.width() x geometry.orb premultiplied
// 0xAARRGGBB pixels, the orb (lit while `waiting`, for `idle_seconds`) at
// the right, the phrase bubble left of it while hovered.
std::vector<std::uint32_t> paint_pill(const PillGeometry& geometry, double t, bool waiting, double idle_seconds,
                                      std::optional<double> hover_seconds, render::SizedFont& font, float scale,
                                      std::string_view still_working = "Claude is still working");

}  // namespace zen
