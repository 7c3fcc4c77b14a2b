#include "space/zen/notchpreview.h"

#include <string>

#include "term/selection.h"

namespace zen {

namespace {

// The lower of the last line in use and the cursor's line, counted from 1.
std::int32_t used_lines(const term::Terminal& grid) {
    std::int32_t used = grid.y + 1;
    for (int y = grid.rows - 1; y >= used; --y)
        if (term::row_text(grid.screen.row_span(y)).find_first_not_of(' ') != std::string::npos) return y + 1;
    return used;
}

std::string last_component(const std::string& folder) {
    std::string trimmed = folder;
    while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.pop_back();
    const std::size_t cut = trimmed.find_last_of("/\\");
    return cut == std::string::npos ? trimmed : trimmed.substr(cut + 1);
}

}  // namespace

std::optional<NotchPreview> notch_card_preview(const NotchState& notch, const ZenHost& host) {
    const std::optional<std::uint64_t> target = notch.card_target ? notch.card_target : notch.card_open;
    render::SizedFont* font = host.pane_font();
    if (!target || !font) return std::nullopt;
    const std::optional<TerminalView> view = host.terminal(*target);
    if (!view) return std::nullopt;
    // The pane's own colours where it has them, as its card shows it.
    core::TerminalPalette palette = host.palettes()[static_cast<std::size_t>(host.theme())];
    if (view->background) palette.background = *view->background;
    if (view->foreground) palette.foreground = *view->foreground;
    NotchPreview preview;
    if (auto folder = host.folder(*target)) preview.folder_name = last_component(*folder);
    const std::int32_t used = used_lines(view->grid);
    preview.size = {view->grid.cols, view->grid.rows, used, font->cell_width, font->line_height};
    preview.background = palette.background;
    // The preview is the live screen, never scrolled back, so the cursor is
    // always in it: it shows, steady, unless the program hid it.
    preview.draw = [&host, terminal = *target, used, palette](render::Canvas& canvas, std::int32_t x, std::int32_t y,
                                                              std::int32_t lines) {
        render::SizedFont& face = *host.pane_font();
        GridPaint at;
        at.x = x;
        at.y = y - (used - lines) * face.line_height;
        at.scrolled = false;
        at.cursor = true;
        host.paint(terminal, canvas, face, palette, at);
    };
    return preview;
}

}  // namespace zen
