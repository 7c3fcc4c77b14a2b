/*
 * Works out a float's geometry, colours, pixels and mouse behaviour from plain arguments, without
 * calling the window system. layout_float turns a client size and measured text widths into
 * rectangles, and the hit test, the grid size and the mouse step all work from these. Colours are
 * 0xRRGGBB until round_float_corners, which takes a finished picture and sets its alpha. No state
 * is kept here: the caller holds the FloatPointer that float_mouse_step updates and the scroll
 * position that glide_scroll moves.
 */
#include "space/zen/float.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zen {

namespace {

// Design pixels: at a scale of 1.5 the step is 42 pixels and the float 1320 × 960.
constexpr float kCascadeStep = 28;
constexpr float kFloatWidth = 880;
constexpr float kFloatHeight = 640;
constexpr float kRaise = 60;  // a new float sits this much above the middle
constexpr char kEscape = 27;

std::int32_t channel(std::uint32_t colour, int shift) { return static_cast<std::int32_t>((colour >> shift) & 0xFF); }

// a × an / d + b × bn / d per channel.
std::uint32_t mix(std::uint32_t a, std::int32_t an, std::uint32_t b, std::int32_t bn, std::int32_t d) {
    // The callers' weights add up to d (79 + 6 = 85, 28 + 23 = 51), which keeps a channel within 0
    // to 255; a larger sum could spill into the next channel. The division truncates.
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0})
        out |= static_cast<std::uint32_t>((channel(a, shift) * an + channel(b, shift) * bn) / d) << shift;
    return out;
}

// The weights add up to 1000, so a grey of 128 gives 128000 and white 255000.
std::int32_t brightness(std::uint32_t colour) {
    return 299 * channel(colour, 16) + 587 * channel(colour, 8) + 114 * channel(colour, 0);
}

// Signed distance from a point to a w × h rectangle with corners of radius r
// (negative inside).
double rounded_rect_distance(double px, double py, double w, double h, double r) {
    // qx and qy measure how far the point lies beyond the rectangle shrunk by r. For 100 × 100
    // with r 16, the middle of the top edge gives 16 - 16 = 0 and the corner point (0, 0) gives
    // 22.6 - 16 = 6.6, outside.
    const double qx = std::fabs(px - w / 2) - (w / 2 - r);
    const double qy = std::fabs(py - h / 2) - (h / 2 - r);
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - r;
}

}  // namespace

std::int32_t float_px(float k, float scale) { return static_cast<std::int32_t>(std::lround(k * scale)); }

core::Rect place_new_float(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, float scale,
                          std::uint64_t floats_made) {
    // At scale 1 the offsets run 0, 28, up to 140; the seventh float (floats_made 6) starts again
    // at 0.
    const auto step = static_cast<std::int32_t>(floats_made % kFloatCascadeSteps) *
                      static_cast<std::int32_t>(kCascadeStep * scale);
    const std::int32_t width = std::min(static_cast<std::int32_t>(kFloatWidth * scale), right - left);
    const std::int32_t height = std::min(static_cast<std::int32_t>(kFloatHeight * scale), bottom - top);
    // std::clamp needs lo <= hi; a work area smaller than nothing gives its corner.
    const auto into = [](std::int32_t v, std::int32_t lo, std::int32_t hi) { return std::max(lo, std::min(v, hi)); };
    // The step is added before the clamp, so a float never cascades off a work area that can hold
    // it. On 1920 × 1040 at scale 1 the first opens at (520, 140), the third at (576, 196).
    const std::int32_t x = into(step + (left + right - width) / 2, left, right - width);
    const std::int32_t y =
        into(step + (top + bottom - height) / 2 - static_cast<std::int32_t>(kRaise * scale), top, bottom - height);
    return {x, y, std::max(width, 0), std::max(height, 0)};
}

// Hide and Kill are placed inwards from the right edge, the title and chip from the left, and the
// label gets what remains between. At scale 1 and width 880, with measures 14, 40 and 20, hide is
// at 840, kill at 796 and the chip at 46, 92 wide.
FloatLayout layout_float(std::int32_t width, std::int32_t height, float scale, const FloatMeasures& measures) {
    const auto u = [scale](float k) { return float_px(k, scale); };
    FloatLayout l;
    l.scale = scale;
    l.width = width;
    l.height = height;
    const std::int32_t header = u(kFloatHeaderHeight);
    const std::int32_t button_height = u(26);
    const std::int32_t button_top = (header - button_height) / 2;
    l.header = {0, 0, width, header};
    l.hide = {width - u(8) - u(32), button_top, u(32), button_height};
    const std::int32_t kill_width = 2 * u(10) + measures.kill;
    l.kill = {l.hide.x - u(4) - kill_width, button_top, kill_width, button_height};
    const std::int32_t title_width = std::max(measures.title + u(8), u(24));
    l.title_box = {u(16), 0, title_width, header};
    const std::int32_t chip_x = title_width + u(6) + u(16);
    // The chip without its label. draw_float uses 8 + 14 + 6 before the label and 4 + 14 after it,
    // so these 52 design pixels must change together with the offsets there.
    const std::int32_t fixed = u(2 * (6 + 14) + 4 + 8);
    l.label_room = std::max(0, l.kill.x - u(8) - fixed - chip_x);
    l.chip = {chip_x, button_top, fixed + std::min(measures.label, l.label_room), button_height};
    const std::int32_t inset = u(4);
    l.panel = {inset, header, std::max(0, width - 2 * inset), std::max(0, height - header - inset)};
    // Less by the inset, so that the panel's curve runs parallel to the window's: 16 - 4 = 12 at
    // scale 1.
    l.panel_radius = u(kFloatCornerRadius) - inset;
    l.text = {l.panel.x + u(10), l.panel.y + u(12), std::max(0, l.panel.w - 2 * u(10)),
              std::max(0, l.panel.h - 2 * u(12))};
    l.corner_radius = std::min({u(kFloatCornerRadius), width / 2, height / 2});
    return l;
}

// In a narrow window the rectangles can overlap; the chip then wins, being tested first.
std::uint8_t float_button_at(const FloatLayout& layout, std::int32_t x, std::int32_t y) {
    if (layout.chip.contains(x, y)) return kFolderChip;
    if (layout.hide.contains(x, y)) return kHideButton;
    if (layout.kill.contains(x, y)) return kKillButton;
    return kNoFloatButton;
}

// Part cells are dropped: 852 × 568 pixels with 9 × 20 cells give 94 × 28. The inner max keeps a
// cell size of 0 from dividing by zero.
FloatGridSize float_grid_size(const core::Rect& text, std::int32_t cell_width, std::int32_t cell_height) {
    return {std::max(2, text.w / std::max(cell_width, 1)), std::max(1, text.h / std::max(cell_height, 1))};
}

std::string float_title(std::size_t position) {
    std::string text = std::to_string(position);
    if (text.size() < 2) text.insert(0, "0");
    return text;
}

std::string float_chip_label(FloatTerminalKind kind, std::string_view folder_name) {
    switch (kind) {
        case FloatTerminalKind::Claude: return "claude";
        case FloatTerminalKind::Codex: return "codex";
        case FloatTerminalKind::Shell: break;
    }
    return std::string(folder_name);
}

FloatColours float_colours(std::uint32_t background, std::uint32_t foreground, std::uint32_t muted,
                           std::uint32_t border) {
    FloatColours c;
    c.header = background;
    c.foreground = foreground;
    c.muted = muted;
    // White on black gives 255 × 6 / 85 = 18 per channel, a faint lift off the background.
    c.highlight = mix(background, 79, foreground, 6, 85);
    c.chip_unfocused = mix(muted, 28, foreground, 23, 51);
    // A dark background gets the lighter red, a light one the darker red.
    c.kill_hover = brightness(background) < 128000 ? 0xFF6B61 : 0xC4271C;
    c.border = border;
    return c;
}

core::TerminalPalette float_terminal_palette(const core::PaletteSet& palettes, int theme) {
    const auto index = static_cast<std::size_t>(std::clamp(theme, 0, static_cast<int>(palettes.size()) - 1));
    const core::TerminalPalette& current = palettes[index];
    // Copied, so that the two changes below leave the palette set as it is.
    core::TerminalPalette palette = channel(current.background, 16) >= 128 ? palettes[core::kThemeDark] : current;
    palette.background = 0x000000;
    palette.cursor = 0xFFFFFF;
    return palette;
}

void round_float_corners(std::span<std::uint32_t> pixels, std::int32_t width, std::int32_t height,
                         std::int32_t radius, float scale, std::uint32_t border) {
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return;
    // At least one whole pixel: a scale of 1.25 gives 1 and 1.5 gives 2.
    const double b = std::round(std::max(scale, 1.0f));
    const double r = std::max(0.0, std::min({width / 2.0, height / 2.0, static_cast<double>(radius)}));
    const std::int32_t ib = static_cast<std::int32_t>(b);
    const std::int32_t ir = static_cast<std::int32_t>(r);
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (std::int32_t x = 0; x < width; ++x) {
            // The inner cross lies wholly inside the border: only its alpha changes.
            const bool cross = (y >= ir + 2 && y < height - ir - 2 && x >= ib + 1 && x < width - ib - 1) ||
                               (y >= ib + 1 && y < height - ib - 1 && x >= ir + 2 && x < width - ir - 2);
            // A shortcut past the distance and blending work for pixels well inside. The incoming
            // alpha is overwritten, whatever the drawing left there.
            if (cross) {
                row[x] = (row[x] & 0x00FFFFFFu) | 0xFF000000u;
                continue;
            }
            const double d = rounded_rect_distance(x + 0.5, y + 0.5, width, height, r);
            // Distances are taken at pixel centres. With b = 1 on a straight edge, the outermost
            // pixel has d = -0.5: coverage 1 and fill 0, pure border. The next has d = -1.5 and
            // fill 1, pure picture. Fractions between smooth the curves.
            const double fill = std::clamp(0.5 - (b + d), 0.0, 1.0);
            const double coverage = std::clamp(0.5 - d, 0.0, 1.0);
            const auto alpha = static_cast<std::uint32_t>(std::lround(255 * coverage));
            if (alpha == 0) {
                row[x] = 0;
                continue;
            }
            const auto share = static_cast<std::uint32_t>(std::lround(255 * fill));
            std::uint32_t out = alpha << 24;
            for (int shift : {16, 8, 0}) {
                const std::uint32_t colour =
                    ((255 - share) * ((border >> shift) & 0xFF) + share * ((row[x] >> shift) & 0xFF)) / 255;
                // Premultiplied: a channel of 200 at alpha 128 is stored as 100.
                out |= (colour * alpha / 255) << shift;
            }
            row[x] = out;
        }
    }
}

std::string float_paste_text(std::string_view text, bool bracketed) {
    std::string out;
    out.reserve(text.size() + (bracketed ? 12 : 0));
    if (bracketed) out += "\x1b[200~";
    constexpr std::string_view paste_end = "\x1b[201~";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The end marker goes whole, so that no "[201~" is left as text.
        if (text.substr(i, paste_end.size()) == paste_end) {
            // The loop's own ++i steps over the marker's last byte.
            i += paste_end.size() - 1;
            continue;
        }
        // Just the escape byte goes; what followed it stays as text. As none gets through, the
        // output holds no paste markers but the two added here.
        if (c == kEscape) continue;
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // the LF becomes the CR
        out += c == '\n' ? '\r' : c;
    }
    if (bracketed) out += "\x1b[201~";
    return out;
}

GridPoint cell_at_point(std::int32_t left, std::int32_t top, std::int32_t cell_width, std::int32_t cell_height,
                        int cols, int rows, std::int32_t x, std::int32_t y) {
    // The clamp keeps a drag that leaves the text area on the nearest edge cell.
    const int col = (x - left) / std::max(cell_width, 1);
    const int row = (y - top) / std::max(cell_height, 1);
    return {std::clamp(col, 0, std::max(cols - 1, 0)), std::clamp(row, 0, std::max(rows - 1, 0))};
}

GridLine line_at_point(std::int32_t left, std::int32_t top, std::int32_t cell_width, std::int32_t cell_height,
                       int cols, int rows, std::size_t scrollback, float scroll, std::int32_t x, std::int32_t y) {
    const GridPoint cell = cell_at_point(left, top, cell_width, cell_height, cols, rows, x, y);
    const double first = std::max(0.0, std::round(static_cast<double>(scrollback) - scroll));
    return {cell.col, static_cast<std::size_t>(first) + static_cast<std::size_t>(cell.row)};
}

FloatMouseOutcome float_mouse_step(FloatPointer& pointer, const FloatLayout& layout, const FloatMouseEvent& event) {
    const bool in_text = layout.text.contains(event.x, event.y);
    // The program gets the button unless Shift is down or a header button is being pressed.
    // button_held lets a release outside the text through, so the program sees the end of a press
    // it was told of.
    if (event.reporting && !event.shift && pointer.pressed == kNoFloatButton && (in_text || pointer.button_held)) {
        // Events number right 1 and middle 2; reports have them the other way round.
        const std::uint8_t code = event.button == 0 ? 0 : event.button == 2 ? 1 : 2;
        pointer.button_held = !event.released;
        pointer.held_code = code;
        return {FloatMouseKind::Report, code, kNoFloatButton, false};
    }
    if (event.button == 1 && event.released && in_text) return {FloatMouseKind::CopyOrPaste, 0, kNoFloatButton, false};
    if (event.button == 0 && !event.released) {
        const std::uint8_t button = float_button_at(layout, event.x, event.y);
        if (button != kNoFloatButton) {
            // A press just notes the button; it runs on release.
            pointer.pressed = button;
            return {};
        }
        pointer.pressed = kNoFloatButton;
        if (!in_text) return {};
        pointer.selecting = true;
        return {FloatMouseKind::StartSelection, 0, kNoFloatButton, false};
    }
    if (event.button == 0 && event.released) {
        // Both are cleared wherever the release lands, and a button runs if the release is over
        // the one that was pressed. Dragging off it cancels.
        const std::uint8_t pressed = std::exchange(pointer.pressed, kNoFloatButton);
        const bool ended = std::exchange(pointer.selecting, false);
        const std::uint8_t under = float_button_at(layout, event.x, event.y);
        FloatMouseOutcome outcome{FloatMouseKind::LeftReleased, 0, kNoFloatButton, ended};
        if (under != kNoFloatButton && under == pressed) outcome.run = under;
        return outcome;
    }
    return {};
}

float glide_scroll(float shown, float target, float dt) {
    // Written as a negated >= because a comparison with NaN is false, so NaN lands on the target
    // too.
    if (!(std::fabs(target - shown) >= kScrollGlideSnap)) return target;  // close enough, or NaN
    const float step = std::clamp(dt, 0.0f, kLongestGlideStep);
    // From 0 to a target of 3, a step of 0.05 s covers 63 % and shows 1.90.
    return shown + (1 - std::exp(-step / kScrollGlideSeconds)) * (target - shown);
}

}  // namespace zen
