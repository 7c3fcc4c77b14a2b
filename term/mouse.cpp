/*
 * Turns pointer events into the bytes a program expects, and tells whether drawing should wait for
 * synchronized output. Both only read state that the private modes in term/csi.cpp set: the
 * tracking mode, the SGR flag and sync_started.
 */
#include "term/mouse.h"

namespace term {

namespace {

// A program that switches synchronized output on and never off holds the
// display no longer than this after each switch-on.
constexpr auto max_output_hold = std::chrono::milliseconds(150);

// The last position the classic encoding can carry (one byte, offset 33).
constexpr int max_classic_position = 255 - 33;

}  // namespace

std::optional<std::string> mouse_report(const Terminal& t, std::uint16_t event, int col, int row,
                                        std::uint8_t modifiers) {
    const std::uint8_t tracking = t.modes.mouse_tracking;
    if (tracking == mouse_tracking::off) return std::nullopt;
    const auto kind = static_cast<std::uint8_t>(event & 0xFF);
    const int button = event >> 8;
    const bool sgr = t.modes.sgr_mouse;
    bool release = false;
    int cb = 0;
    switch (kind) {
    case mouse_event::press: cb = button; break;
    case mouse_event::wheel_up: cb = 64; break;
    case mouse_event::wheel_down: cb = 65; break;
    case mouse_event::move: case mouse_event::drag: case 4: {
        const bool held = kind == mouse_event::drag;
        if (!(tracking == mouse_tracking::motion || (tracking == mouse_tracking::drags && held))) return std::nullopt;
        // Motion adds 32 to the button, and 3 stands for none: a left drag is 32, a bare move 35.
        cb = held ? 32 + button : 35;
        break;
    }
    default:
        release = true;
        // The classic form cannot name the released button and sends 3; SGR keeps it and ends in
        // "m".
        cb = sgr ? button : 3;
        break;
    }
    cb += modifiers;
    if (sgr) {
        std::string out = "\x1b[<" + std::to_string(cb) + ';' + std::to_string(col + 1) + ';' + std::to_string(row + 1);
        out += release ? 'm' : 'M';
        return out;
    }
    // Each classic value must fit one byte: column 222 becomes 255, the last possible.
    if (col < 0 || row < 0 || col > max_classic_position || row > max_classic_position || cb + 32 > 255) {
        return std::nullopt;
    }
    std::string out = "\x1b[M";
    out += static_cast<char>(cb + 32);
    out += static_cast<char>(col + 33);
    out += static_cast<char>(row + 33);
    return out;
}

bool output_held(const Terminal& t, Clock::time_point now) {
    if (!t.sync_started) return false;
    auto since = now - *t.sync_started;
    // A start later than now does not hold the display, and the hold ends at exactly 150 ms.
    return since >= Clock::duration::zero() && since < max_output_hold;
}

bool output_held(const Terminal& t) { return output_held(t, Clock::now()); }

}  // namespace term
