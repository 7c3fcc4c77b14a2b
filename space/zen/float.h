#pragma once
// A floating terminal window's rules that need no window: where a new float
// opens (cascading from the work area's middle), how its header, panel and
// text area are laid out at a display scale, the grid that fits it, its
// title, colours and rounded shape, which header button a point is on,
// what a mouse button does in it, and how pasted text is cleaned.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/palette.h"
#include "core/rect.h"

namespace zen {

// Header buttons by id; 255 is none.
inline constexpr std::uint8_t kFolderChip = 0;
inline constexpr std::uint8_t kHideButton = 1;
inline constexpr std::uint8_t kKillButton = 2;
inline constexpr std::uint8_t kNoFloatButton = 255;

// Consecutive new floats step down and right, wrapping after this many.
inline constexpr std::uint64_t kFloatCascadeSteps = 6;
inline constexpr float kFloatCornerRadius = 16;
inline constexpr float kFloatHeaderHeight = 44;
inline constexpr float kFloatResizeBorder = 6;

// k design pixels at scale s, rounded to the nearest whole pixel (halves away from zero).
std::int32_t float_px(float k, float scale);

// Where a new float opens on a work area (left, top, right, bottom) at the
// monitor's scale, given how many floats were made before it.
core::Rect place_new_float(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, float scale,
                          std::uint64_t floats_made);

// Text widths the layout needs, in pixels of the float's fonts.
struct FloatMeasures {
    std::int32_t title = 0;  // the title in the title face
    std::int32_t label = 0;  // the chip's label in the label face
    std::int32_t kill = 0;   // "Kill" in the button face
};

struct FloatLayout {
    float scale = 1;
    std::int32_t width = 0, height = 0;  // the window's client size
    core::Rect header, title_box, chip, hide, kill, panel, text;
    std::int32_t label_room = 0;  // pixels the chip's label may take
    std::int32_t panel_radius = 0;
    std::int32_t corner_radius = 0;
    friend bool operator==(const FloatLayout&, const FloatLayout&) = default;
};

FloatLayout layout_float(std::int32_t width, std::int32_t height, float scale, const FloatMeasures& measures);

// The header button under a point, or kNoFloatButton.
std::uint8_t float_button_at(const FloatLayout& layout, std::int32_t x, std::int32_t y);

struct FloatGridSize {
    int cols = 0, rows = 0;
    friend bool operator==(const FloatGridSize&, const FloatGridSize&) = default;
};
// The grid that fills the text area: at least 2 columns and 1 row.
FloatGridSize float_grid_size(const core::Rect& text, std::int32_t cell_width, std::int32_t cell_height);

// The wheel scrolls a float's terminal by moving its scroll target; the
// shown position glides after it, as in the main window: each step covers
// 1 - e^(-dt / kScrollGlideSeconds) of the way, and once within
// kScrollGlideSnap rows it lands. A step is at most kLongestGlideStep long.
inline constexpr float kScrollGlideSeconds = 0.05f;
inline constexpr float kScrollGlideSnap = 0.02f;
inline constexpr float kLongestGlideStep = 0.05f;
float glide_scroll(float shown, float target, float dt);

// The terminal's place among the live terminals, from 1, with at least two digits.
std::string float_title(std::size_t position);

// "claude", "codex", or for a shell the name of its folder.
enum class FloatTerminalKind { Shell, Claude, Codex };
std::string float_chip_label(FloatTerminalKind kind, std::string_view folder_name);

struct FloatColours {
    std::uint32_t header = 0;          // the header's background
    std::uint32_t foreground = 0;
    std::uint32_t muted = 0;
    std::uint32_t highlight = 0;       // a hovered button's fill
    std::uint32_t chip_unfocused = 0;  // chip and icon text while the float has no focus
    std::uint32_t kill_hover = 0;
    std::uint32_t border = 0;
};
// From the theme's background, foreground, muted and border colours (0xRRGGBB).
FloatColours float_colours(std::uint32_t background, std::uint32_t foreground, std::uint32_t muted,
                           std::uint32_t border);

// The terminal panel's palette: the dark theme's when the current theme is
// light (its background's red at 128 or more), else the current one; the
// background is always black and the cursor white.
core::TerminalPalette float_terminal_palette(const core::PaletteSet& palettes, int theme);

// The window's shape over a whole buffer of premultiplied 0xAARRGGBB pixels:
// rounded corners of `radius` with a border of `border` colour about one
// scaled pixel wide; outside the shape fully transparent.
void round_float_corners(std::span<std::uint32_t> pixels, std::int32_t width, std::int32_t height,
                         std::int32_t radius, float scale, std::uint32_t border);

// Pasted text as the terminal gets it: CR LF and LF become CR, a paste end
// marker inside it and every other escape character go, and with bracketed
// paste on it is wrapped in the markers.
std::string float_paste_text(std::string_view text, bool bracketed);

struct GridPoint {
    int col = 0;
    int row = 0;
    friend bool operator==(const GridPoint&, const GridPoint&) = default;
};
// The cell under a point of a text area at (left, top), each coordinate
// clamped to the grid.
GridPoint cell_at_point(std::int32_t left, std::int32_t top, std::int32_t cell_width, std::int32_t cell_height,
                        int cols, int rows, std::int32_t x, std::int32_t y);
// The same with the row counted from the top of the scroll-back, for a view
// scrolled `scroll` lines back over `scrollback` lines.
struct GridLine {
    int col = 0;
    std::size_t row = 0;
    friend bool operator==(const GridLine&, const GridLine&) = default;
};
GridLine line_at_point(std::int32_t left, std::int32_t top, std::int32_t cell_width, std::int32_t cell_height,
                       int cols, int rows, std::size_t scrollback, float scroll, std::int32_t x, std::int32_t y);

// What the float remembers of the mouse between events.
struct FloatPointer {
    bool button_held = false;  // a button is down while the program takes mouse reports
    std::uint8_t held_code = 0;
    std::uint8_t hovered = kNoFloatButton;
    std::uint8_t pressed = kNoFloatButton;
    bool selecting = false;
};

struct FloatMouseEvent {
    std::uint8_t button = 0;  // 0 left, 1 right, 2 middle
    bool released = false;
    std::int32_t x = 0, y = 0;  // client pixels
    bool reporting = false;     // the program asked for mouse reports
    bool shift = false;
};

enum class FloatMouseKind {
    None,
    Report,          // send a mouse report for `report_code` at `cell`, pressed unless released
    CopyOrPaste,     // right release over the text: copy a selection, else paste
    StartSelection,  // a left press in the text: the selection anchors at the point
    LeftReleased,    // a left release: `run` names the header button to act on, if any;
                     // `ended_selection` says a selection drag ended (an empty one is dropped)
};
struct FloatMouseOutcome {
    FloatMouseKind kind = FloatMouseKind::None;
    std::uint8_t report_code = 0;  // left 0, middle 1, right 2
    std::uint8_t run = kNoFloatButton;
    bool ended_selection = false;  // LeftReleased: a selection drag ended too
    friend bool operator==(const FloatMouseOutcome&, const FloatMouseOutcome&) = default;
};
// One mouse button event over a laid-out float: updates `pointer` and says
// what the terminal and the header are to do.
FloatMouseOutcome float_mouse_step(FloatPointer& pointer, const FloatLayout& layout, const FloatMouseEvent& event);

}  // namespace zen
