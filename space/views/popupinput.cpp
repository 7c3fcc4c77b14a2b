#include "space/views/popupinput.h"

#include <algorithm>
#include <utility>

namespace views {

namespace {

std::string dump_line(const core::Rect& r, std::string_view text) {
    return std::to_string(r.x + r.w / 2) + " " + std::to_string(r.y + r.h / 2) + " " + std::string(text);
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
void keep_in_view(SavedSpacesPopup& popup, std::size_t matches) {
    const std::size_t page = std::max<std::size_t>(popup.rows_per_page, 1);
    if (popup.hovered) {
        if (*popup.hovered < popup.scroll) popup.scroll = *popup.hovered;
        if (*popup.hovered >= popup.scroll + page) popup.scroll = *popup.hovered + 1 - page;
    }
    popup.scroll = std::min(popup.scroll, matches > page ? matches - page : 0);
}

// A new query starts its list at the top with nothing highlighted.
void query_changed(SavedSpacesPopup& popup) {
    popup.scroll = 0;
    popup.hovered.reset();
}

const PopupHit* hit_under(const SavedSpacesPopup& popup, std::int32_t x, std::int32_t y) {
    for (const PopupHit& hit : popup.hits)
        if (hit.rect.contains(x, y)) return &hit;
    return nullptr;
}

}  // namespace

std::vector<std::string> popup_text_lines(const std::optional<SavedSpacesPopup>& open,
                                          const std::vector<core::Space>& saved) {
    std::vector<std::string> lines;
    if (!open) return lines;
    const SavedSpacesPopup& popup = *open;
    const std::vector<std::size_t> rows = filter_saved_spaces(popup, saved);
    for (const PopupHit& hit : popup.hits) {
        if (hit.kind == PopupHitKind::Search)
            lines.push_back(dump_line(hit.rect, popup.query.empty() ? std::string("Search spaces") : popup.query));
        else if (hit.kind == PopupHitKind::Row && hit.row < rows.size())
            lines.push_back(dump_line(hit.rect, saved[rows[hit.row]].name));
    }
    if (popup.anchor && rows.empty()) lines.push_back("0 0 No saved spaces");
    return lines;
}

PopupResponse popup_key(std::optional<SavedSpacesPopup>& open, const std::vector<core::Space>& saved,
                        const std::variant<plat::KeyCode, std::string>& key) {
    if (!open) return {};
    SavedSpacesPopup& popup = *open;
    const std::size_t matches = filter_saved_spaces(popup, saved).size();
    PopupResponse response{true, true, std::nullopt};
    if (const auto* text = std::get_if<std::string>(&key)) {
        // Control characters (a chord's letter) are not part of a name.
        if (std::any_of(text->begin(), text->end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
            return response;
        popup.caret = std::min(popup.caret, popup.query.size());
        popup.query.insert(popup.caret, *text);
        popup.caret += text->size();
        query_changed(popup);
        return response;
    }
    const std::size_t page = std::max<std::size_t>(popup.rows_per_page, 1);
    switch (std::get<plat::KeyCode>(key)) {
        case plat::KeyCode::Escape:
            open.reset();
            break;
        case plat::KeyCode::Enter:
            if (matches > 0) response.request = ApplyPopupChoice{popup.hovered.value_or(0)};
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
    return response;
}

PopupResponse popup_pointer_move(std::optional<SavedSpacesPopup>& open, std::int32_t x, std::int32_t y) {
    if (!open) return {};
    SavedSpacesPopup& popup = *open;
    const PopupHit* hit = hit_under(popup, x, y);
    PopupResponse response{hit != nullptr, false, std::nullopt};
    if (hit && hit->kind == PopupHitKind::Row && popup.hovered != hit->row) {
        popup.hovered = hit->row;
        response.redraw = true;
    }
    return response;
}

PopupResponse popup_button(std::optional<SavedSpacesPopup>& open, std::uint8_t button, bool released,
                           std::int32_t x, std::int32_t y) {
    if (!open) return {};
    const PopupHit* hit = hit_under(*open, x, y);
    if (released) return {hit != nullptr, false, std::nullopt};
    if (!hit) {
        open.reset();
        return {true, true, std::nullopt};
    }
    PopupResponse response{true, false, std::nullopt};
    if (button != 0) return response;
    if (hit->kind == PopupHitKind::Row) {
        response.request = ApplyPopupChoice{hit->row};
    } else if (hit->kind == PopupHitKind::Search) {
        const core::Rect f = hit->rect;
        response.request = ClickPopupSearch{x, f.x, f.y, f.w, f.h};
    }
    return response;
}

PopupResponse popup_wheel(std::optional<SavedSpacesPopup>& open, const std::vector<core::Space>& saved,
                          float vertical, std::int32_t x, std::int32_t y) {
    if (!open) return {};
    SavedSpacesPopup& popup = *open;
    if (!hit_under(popup, x, y)) return {};
    const std::size_t matches = filter_saved_spaces(popup, saved).size();
    const std::size_t steps = static_cast<std::size_t>(std::max(1.0f, vertical < 0 ? -vertical : vertical));
    if (vertical > 0) popup.scroll = popup.scroll > steps ? popup.scroll - steps : 0;
    else if (vertical < 0) popup.scroll += steps;
    const std::optional<std::size_t> hovered = std::exchange(popup.hovered, std::nullopt);
    keep_in_view(popup, matches);
    popup.hovered = hovered;
    return {true, true, std::nullopt};
}

}  // namespace views
