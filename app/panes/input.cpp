/*
 * Decides what keys, pasted text and the pointer mean before anything reaches a pane's program.
 * The functions keep no state and work from their arguments alone: pane_shortcut picks the keys
 * the window keeps, paste_bytes rewrites clipboard text, and cell_at and the resize functions turn
 * pixels into grid cells, border zones and cursor shapes.
 */
#include "app/panes/input.h"

#include <algorithm>

namespace app {

namespace {

constexpr std::string_view paste_start = "\x1b[200~";
constexpr std::string_view paste_end = "\x1b[201~";
// Pasted text never carries an escape: it could end the paste or act as keys.
constexpr char escape = '\x1b';

// Accepts any one-byte text, so digits and signs such as '+' come back unchanged. Key codes and
// characters of several bytes give nothing.
std::optional<char> single_lower_letter(const std::variant<plat::KeyCode, std::string>& key) {
    const auto* text = std::get_if<std::string>(&key);
    if (!text || text->size() != 1) return std::nullopt;
    char c = (*text)[0];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return c;
}

}  // namespace

PaneShortcut pane_shortcut(const std::variant<plat::KeyCode, std::string>& key, term::KeyModifiers mods,
                           bool has_selection) {
    // Ctrl+Alt is left to the program; Windows presents AltGr that way, and layouts type ordinary
    // characters with it.
    if (!mods.control || mods.alt) return PaneShortcut::None;
    const auto* code = std::get_if<plat::KeyCode>(&key);
    const auto letter = single_lower_letter(key);
    // Every path in this block returns, so the shortcuts below it are reached only without Shift.
    if (mods.shift) {
        if (code && *code == plat::KeyCode::Left) return PaneShortcut::MoveBack;
        if (code && *code == plat::KeyCode::Right) return PaneShortcut::MoveForward;
        if (!letter) return PaneShortcut::None;
        switch (*letter) {
            case '+': return PaneShortcut::ZoomIn;  // Shift+= on most layouts
            case 'n': return PaneShortcut::NewTerminal;
            case 'w': return PaneShortcut::ClosePane;
            case 'v': return PaneShortcut::Paste;
            case 'c': return PaneShortcut::Copy;
            case 'o': return PaneShortcut::OpenProject;
            case 'f': return PaneShortcut::Find;
            case 'p': return PaneShortcut::CommandPalette;
            default: return PaneShortcut::None;
        }
    }
    if (code && *code == plat::KeyCode::Tab) return PaneShortcut::NextPane;
    // An empty optional compares unequal to any letter, so key codes fall through here. Ctrl+C
    // without a selection ends as None and goes to the program.
    if (letter == 'c' && has_selection) return PaneShortcut::Copy;
    if (letter == 'v') return PaneShortcut::Paste;
    if (letter == 'l') return PaneShortcut::Clear;
    if (const auto* text = std::get_if<std::string>(&key)) {
        if (*text == "=" || *text == "+") return PaneShortcut::ZoomIn;
        if (*text == "-") return PaneShortcut::ZoomOut;
        if (*text == "0") return PaneShortcut::ZoomReset;
    }
    return PaneShortcut::None;
}

std::string paste_bytes(std::string_view text, bool bracketed) {
    std::string out;
    // An upper bound: the loop drops or replaces bytes but never adds any.
    out.reserve(text.size() + (bracketed ? paste_start.size() + paste_end.size() : 0));
    if (bracketed) out += paste_start;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The end mark goes whole, so that no "[201~" is left as text.
        if (text.substr(i, paste_end.size()) == paste_end) {
            // One less than the mark's six bytes, because the loop's own increment steps over the
            // last.
            i += paste_end.size() - 1;
            continue;
        }
        char c = text[i];
        if (c == escape) continue;
        // Only the CR is dropped here; the LF after it becomes the CR that is sent. "a\r\nb" gives
        // "a\rb", and a lone CR stays.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // CR LF is one line end
        out += c == '\n' ? '\r' : c;
    }
    if (bracketed) out += paste_end;
    return out;
}

std::optional<GridCell> cell_at(const core::Rect& text, std::int32_t x, std::int32_t y, std::int32_t cell_width,
                                std::int32_t cell_height, int cols, std::size_t first_row, std::size_t total_rows) {
    if (cell_width <= 0 || cell_height <= 0 || cols <= 0 || total_rows == 0 || !text.contains(x, y))
        return std::nullopt;
    // The area may be wider than a whole number of cells: with 80 columns of 8 pixels, an x 642
    // pixels in would be column 80 and is held at 79.
    int col = std::min((x - text.x) / cell_width, cols - 1);
    std::size_t row = std::min(first_row + static_cast<std::size_t>((y - text.y) / cell_height), total_rows - 1);
    return GridCell{row, col};
}

std::uint8_t resize_zone_at(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, bool maximized) {
    constexpr std::int32_t side = 5, top = 3;  // the edges' widths in pixels
    if (maximized) return no_resize_zone;
    const std::int32_t w = std::max(width, 0), h = std::max(height, 0);
    const bool left = x < side, right = x >= w - side;
    const bool upper = y < top, lower = y >= h - side;
    // Corners need both edges, so they are tested before the plain sides. In an 800 by 600 window,
    // (2, 1) is zone 5, while (2, 4) lies below the 3-pixel top edge and is zone 3.
    if (upper) return left ? 5 : right ? 4 : 0;
    if (lower) return left ? 7 : right ? 6 : 1;
    if (right) return 2;
    if (left) return 3;
    return no_resize_zone;
}

int resize_zone_cursor(std::uint8_t zone) {
    // Indexed by zone number, so the order must match what resize_zone_at returns: opposite
    // corners such as 4 and 7 share a shape.
    constexpr int shapes[8] = {cursor::north_south, cursor::north_south, cursor::west_east, cursor::west_east,
                               cursor::nesw,        cursor::nwse,        cursor::nwse,      cursor::nesw};
    return zone < 8 ? shapes[zone] : cursor::arrow;
}

}  // namespace app
