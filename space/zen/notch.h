#pragma once
// The notch's state and how it answers the pointer: one capsule per live
// terminal, a card with a terminal's preview while a capsule is hovered,
// paging by wheel and chevron, and the face's own blinks and glances. The
// window and its painting live beside this; the clock and the random seed
// come from the caller, so every step can be replayed.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zen {

using NotchClock = std::chrono::steady_clock;
using NotchTime = NotchClock::time_point;

// One frame at 60 per second, and the bounds of the animations.
inline constexpr std::chrono::nanoseconds kNotchFrame{16'666'668};
inline constexpr double kMaxAnimationStep = 0.1;  // seconds
inline constexpr double kGlanceSeconds = 1.3;
inline constexpr double kBlinkSeconds = 0.22;
inline constexpr std::chrono::milliseconds kCardCloseDelay{300};
inline constexpr std::size_t kCapsulesPerPage = 6;
inline constexpr std::size_t kZenCapsulesPerPage = 5;

// One capsule: a live terminal, in the App's terminal order.
struct NotchCapsule {
    std::uint64_t terminal = 0;
    bool attention = false;  // its agent waits for the user (Zen) or it rang (closed to the notch)
    bool shown = false;      // it is in a visible floating window (Zen only)
};

enum class HitKind : std::uint8_t { Face, Capsule, Chevron, Close, Plus, CardBody, Kill };

// A part of the notch that answers the pointer, in window client pixels.
struct HitRegion {
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    HitKind kind = HitKind::Face;
    std::uint64_t value = 0;  // the terminal id of a capsule or a Kill button
    bool contains(std::int32_t x, std::int32_t y) const {
        return left <= x && x < left + width && top <= y && y < top + height;
    }
    friend bool operator==(const HitRegion&, const HitRegion&) = default;
};

struct NotchHover {
    HitKind kind = HitKind::Face;
    std::uint64_t value = 0;
    friend bool operator==(const NotchHover&, const NotchHover&) = default;
};

struct NotchGesture {
    bool running = false;
    bool glance = false;  // else a blink
    int direction = 0;    // -1 left, +1 right (glances)
    NotchTime start{};
};

struct NotchPoint {
    std::int32_t x = 0, y = 0;
    friend bool operator==(const NotchPoint&, const NotchPoint&) = default;
};

struct NotchState {
    bool zen = false;     // serves Zen mode; else the main window was closed into it
    bool bottom = false;  // Zen mode only: sits on the bottom edge
    bool tray_menu_open = false;
    bool dirty = true;
    bool hand_cursor = false;  // the pointer is over something clickable
    bool glow_animating = false;

    std::optional<std::uint64_t> card_open;    // the card is wanted for this terminal
    std::optional<std::uint64_t> card_target;  // the terminal whose card is painted (outlives a close while it fades)
    float card_openness = 0;
    std::optional<NotchTime> pending_card_close;

    std::optional<NotchHover> hovered;
    bool pointer_inside = false;
    NotchPoint pointer;

    std::uint64_t scroll_offset = 0;  // the first visible capsule
    std::size_t per_page = kCapsulesPerPage;
    float smoothed_scroll = 0;
    std::size_t capsule_count = 0;  // as the last update saw them
    std::vector<std::uint64_t> shown;

    NotchGesture gesture;
    NotchTime next_gesture{};
    std::uint64_t random = 0;

    NotchTime created{};
    NotchTime last_update{};
    NotchTime last_topmost{};  // the last time it pushed itself back on top
    NotchTime next_frame{};

    NotchPoint tray_anchor;          // screen point, written by the painter
    std::vector<HitRegion> hits;     // written by the painter, in drawing order
};

// A fresh notch: `seed` is the time since 1970 in nanoseconds (its lowest bit
// is set so that the generator never sticks at 0).
NotchState new_notch_state(NotchTime now, std::uint64_t seed);

// A number in 0..1 from the notch's xorshift generator.
double notch_random(NotchState& notch);

void start_notch_gesture(NotchState& notch, bool glance, int direction, NotchTime now);

// One update's state step: gestures, the pending card close, the shown list,
// scrolling and the card's openness. `has_preview` says the App could build
// the card's terminal preview.
void advance_notch(NotchState& notch, std::span<const NotchCapsule> capsules, bool has_preview, NotchTime now);

// When the notch wants its next update.
NotchTime notch_next_wake(const NotchState& notch, double halo_distance = 0);

enum class NotchPointerKind { Move, Leave, Click, RightClick, Wheel };
struct NotchPointerEvent {
    NotchPointerKind kind = NotchPointerKind::Move;
    std::int32_t x = 0, y = 0;  // client pixels (move, click)
    float delta = 0;            // wheel notches, positive away from the user
};

enum class NotchActionKind { None, Leave, LeaveTo, CardOpened, Redraw, Float, NewTerminal, TrayMenu, Close };
struct NotchAction {
    NotchActionKind kind = NotchActionKind::None;
    std::uint64_t terminal = 0;  // LeaveTo, CardOpened, Float, Close
    NotchPoint at;               // TrayMenu: screen point
    friend bool operator==(const NotchAction&, const NotchAction&) = default;
};

// What a pointer event on the notch asks for; `live_terminals` is the
// number of capsules.
NotchAction handle_notch_event(NotchState& notch, const NotchPointerEvent& event, std::size_t live_terminals,
                               NotchTime now);

// Paging with wrap-around at both ends (chevron clicks and the wheel).
void page_forward(NotchState& notch, std::size_t count);
void page_back(NotchState& notch, std::size_t count);

// The ease-in-out curve (cubic Bezier (0.42, 0), (0.58, 1)).
double ease_in_out(double x);

}  // namespace zen
