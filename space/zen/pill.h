#pragma once
// The Zen pill: while the agents work, a small orb in the screen's corner
// stands in for the main window, and a short calming phrase shows beside it
// while the pointer rests on the orb. Its geometry, its working rule, its
// phrases and its picture; the window that shows it is the platform's.

#include <cstdint>
#include <optional>
#include <span>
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
// The phrase after `hover_seconds` of hovering.
PillPhrase pill_phrase(double hover_seconds);

// JetBrains Mono Medium at 13 x scale.
render::SizedFont load_pill_font(float scale);

// The pill's picture: geometry.width() x geometry.orb premultiplied
// 0xAARRGGBB pixels, the orb (lit while `waiting`, for `idle_seconds`) at
// the right, the phrase bubble left of it while hovered.
std::vector<std::uint32_t> paint_pill(const PillGeometry& geometry, double t, bool waiting, double idle_seconds,
                                      std::optional<double> hover_seconds, render::SizedFont& font, float scale);

}  // namespace zen
