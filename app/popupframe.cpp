#include "app/popupframe.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/app.h"
#include "app/dispatch.h"
#include "core/file.h"
#include "plat/paths.h"
#include "space/views/input.h"
#include "render/paint.h"

namespace app {

namespace {

// While TESSALOO_POPUP_DUMP names a file, each painted popup rewrites it with
// the texts it shows, one "x y text" line each at the text's centre in
// window pixels, and a closed popup leaves it empty: a test can find a row
// to click without reading the picture.
void dump_popup(const std::vector<std::string>& lines) {
    static const std::optional<std::string> target = plat::env("TESSALOO_POPUP_DUMP");
    static bool dumped_open = false;  // UI thread only
    if (!target || target->empty()) return;
    if (lines.empty() && !dumped_open) return;
    dumped_open = !lines.empty();
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    if (auto written = core::write_file_atomic(*target, text); !written)
        std::fprintf(stderr, "tessaloo: %s\n", written.error().c_str());
}

std::string dump_line(const core::Rect& r, std::string_view text) {
    return std::to_string(r.x + r.w / 2) + " " + std::to_string(r.y + r.h / 2) + " " + std::string(text);
}

void close_popup(App& app) {
    app.views.popup.reset();
    app.screen.needs_frame = true;
}

std::size_t previous_boundary(std::string_view text, std::size_t at) {
    if (at == 0) return 0;
    --at;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return at;
}

std::size_t next_boundary(std::string_view text, std::size_t at) {
    if (at >= text.size()) return text.size();
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    return at;
}

// Keeps the highlighted row on the page, the page within the matches.
void keep_in_view(views::SavedSpacesPopup& popup, std::size_t matches) {
    const std::size_t page = std::max<std::size_t>(popup.rows_per_page, 1);
    if (popup.hovered) {
        if (*popup.hovered < popup.scroll) popup.scroll = *popup.hovered;
        if (*popup.hovered >= popup.scroll + page) popup.scroll = *popup.hovered + 1 - page;
    }
    popup.scroll = std::min(popup.scroll, matches > page ? matches - page : 0);
}

// A new query starts its list at the top with nothing highlighted.
void query_changed(views::SavedSpacesPopup& popup) {
    popup.scroll = 0;
    popup.hovered.reset();
}

const views::PopupHit* hit_under(const views::SavedSpacesPopup& popup, std::int32_t x, std::int32_t y) {
    for (const views::PopupHit& hit : popup.hits)
        if (hit.rect.contains(x, y)) return &hit;
    return nullptr;
}

}  // namespace

void paint_popup_over_frame(App& app, core::Rect region) {
    if (!app.views.popup || !app.ui.font || app.screen.frame.empty()) {
        dump_popup({});
        return;
    }
    views::SavedSpacesPopup& popup = *app.views.popup;
    const core::Rect r = core::clamp_rect(region, app.screen.frame_width, app.screen.frame_height);
    if (r.w <= 0 || r.h <= 0) return;
    render::Canvas canvas = render::canvas_over(app.screen.frame.data(), app.screen.frame_width, app.screen.frame_height);
    canvas.clip = {r.x, r.y, r.w, r.h};
    const core::TerminalPalette& palette = app.settings.palettes[static_cast<std::size_t>(app.settings.theme)];
    const views::PopupColours colours{palette.ui_foreground, palette.muted, palette.ui_background, palette.border};
    popup.hits = views::paint_saved_spaces_popup(canvas, *app.ui.font, popup, app.views.saved, app.window.scale, colours);

    std::vector<std::string> lines;
    const std::vector<std::size_t> rows = views::filter_saved_spaces(popup, app.views.saved);
    for (const views::PopupHit& hit : popup.hits) {
        if (hit.kind == views::PopupHitKind::Search)
            lines.push_back(dump_line(hit.rect, popup.query.empty() ? std::string("Search spaces") : popup.query));
        else if (hit.kind == views::PopupHitKind::Row && hit.row < rows.size())
            lines.push_back(dump_line(hit.rect, app.views.saved[rows[hit.row]].name));
    }
    if (popup.anchor && rows.empty()) lines.push_back("0 0 No saved spaces");
    dump_popup(lines);
}

bool popup_key(App& app, const std::variant<plat::KeyCode, std::string>& key) {
    if (!app.views.popup) return false;
    views::SavedSpacesPopup& popup = *app.views.popup;
    const std::size_t matches = views::filter_saved_spaces(popup, app.views.saved).size();
    app.screen.needs_frame = true;
    if (const auto* text = std::get_if<std::string>(&key)) {
        // Control characters (a chord's letter) are not part of a name.
        if (std::any_of(text->begin(), text->end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
            return true;
        popup.caret = std::min(popup.caret, popup.query.size());
        popup.query.insert(popup.caret, *text);
        popup.caret += text->size();
        query_changed(popup);
        return true;
    }
    const std::size_t page = std::max<std::size_t>(popup.rows_per_page, 1);
    switch (std::get<plat::KeyCode>(key)) {
        case plat::KeyCode::Escape:
            close_popup(app);
            break;
        case plat::KeyCode::Enter:
            if (matches > 0) dispatch(app, ApplyPopupChoice{popup.hovered.value_or(0)});
            break;
        case plat::KeyCode::Backspace:
            if (popup.caret > 0) {
                const std::size_t from = previous_boundary(popup.query, popup.caret);
                popup.query.erase(from, popup.caret - from);
                popup.caret = from;
                query_changed(popup);
            }
            break;
        case plat::KeyCode::Delete:
            if (popup.caret < popup.query.size()) {
                popup.query.erase(popup.caret, next_boundary(popup.query, popup.caret) - popup.caret);
                query_changed(popup);
            }
            break;
        case plat::KeyCode::Left: popup.caret = previous_boundary(popup.query, popup.caret); break;
        case plat::KeyCode::Right: popup.caret = next_boundary(popup.query, popup.caret); break;
        case plat::KeyCode::Home: popup.caret = 0; break;
        case plat::KeyCode::End: popup.caret = popup.query.size(); break;
        case plat::KeyCode::Down:
            if (matches > 0) popup.hovered = popup.hovered ? std::min(*popup.hovered + 1, matches - 1) : 0;
            keep_in_view(popup, matches);
            break;
        case plat::KeyCode::Up:
            if (matches > 0) popup.hovered = popup.hovered && *popup.hovered > 0 ? *popup.hovered - 1 : 0;
            keep_in_view(popup, matches);
            break;
        case plat::KeyCode::PageDown:
            if (matches > 0) popup.hovered = std::min(popup.hovered.value_or(0) + page, matches - 1);
            keep_in_view(popup, matches);
            break;
        case plat::KeyCode::PageUp:
            if (matches > 0) popup.hovered = popup.hovered.value_or(0) > page ? *popup.hovered - page : 0;
            keep_in_view(popup, matches);
            break;
        default: break;  // the popup holds the keyboard while it is open
    }
    return true;
}

bool popup_pointer_move(App& app, std::int32_t x, std::int32_t y) {
    if (!app.views.popup) return false;
    views::SavedSpacesPopup& popup = *app.views.popup;
    const views::PopupHit* hit = hit_under(popup, x, y);
    if (hit && hit->kind == views::PopupHitKind::Row && popup.hovered != hit->row) {
        popup.hovered = hit->row;
        app.screen.needs_frame = true;
    }
    return hit != nullptr;
}

bool popup_button(App& app, std::uint8_t button, bool released) {
    if (!app.views.popup) return false;
    views::SavedSpacesPopup& popup = *app.views.popup;
    const views::PopupHit* hit = hit_under(popup, app.pointer.x, app.pointer.y);
    if (released) return hit != nullptr;
    if (!hit) {
        close_popup(app);
        return true;
    }
    if (button != 0) return true;
    if (hit->kind == views::PopupHitKind::Row) {
        dispatch(app, ApplyPopupChoice{hit->row});
    } else if (hit->kind == views::PopupHitKind::Search) {
        const core::Rect f = hit->rect;
        dispatch(app, ClickPopupSearch{app.pointer.x, f.x, f.y, f.w, f.h});
    }
    return true;
}

bool popup_wheel(App& app, float vertical) {
    if (!app.views.popup) return false;
    views::SavedSpacesPopup& popup = *app.views.popup;
    if (!hit_under(popup, app.pointer.x, app.pointer.y)) return false;
    const std::size_t matches = views::filter_saved_spaces(popup, app.views.saved).size();
    const std::size_t steps = static_cast<std::size_t>(std::max(1.0f, vertical < 0 ? -vertical : vertical));
    if (vertical > 0) popup.scroll = popup.scroll > steps ? popup.scroll - steps : 0;
    else if (vertical < 0) popup.scroll += steps;
    const std::optional<std::size_t> hovered = std::exchange(popup.hovered, std::nullopt);
    keep_in_view(popup, matches);
    popup.hovered = hovered;
    app.screen.needs_frame = true;
    return true;
}

bool close_popup_under_views(App& app) {
    if (!app.views.popup) return false;
    if (!views::overlay_modal_open(app.ui.overlay) && !app.ui.overlay.press_capture) return false;
    close_popup(app);
    return true;
}

}  // namespace app
