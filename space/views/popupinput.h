#pragma once
// The saved-spaces popup's input while it is open: keys, pointer moves,
// presses and wheel turns, before the views and the panes see them. Each
// handler changes the popup itself and returns what the host is to do.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/spaces.h"
#include "plat/events.h"
#include "space/views/spacespopup.h"

namespace views {

// A row of the saved-spaces popup chosen, by its index in the filtered list.
struct ApplyPopupChoice {
    std::size_t row = 0;
};
// A click in the saved-spaces popup's search field.
struct ClickPopupSearch {
    std::int32_t pointer_x = 0;
    std::int32_t field_x = 0, field_y = 0, field_w = 0, field_h = 0;
};
using PopupRequest = std::variant<ApplyPopupChoice, ClickPopupSearch>;

struct PopupResponse {
    bool taken = false;   // the popup took the event: nothing under it sees it
    bool redraw = false;  // the popup changed (or closed)
    std::optional<PopupRequest> request;
};

// While the popup is open it takes every key: typing edits its search, Up
// and Down move the highlighted row, Enter chooses the highlighted (else the
// first) match, Escape closes it.
PopupResponse popup_key(std::optional<SavedSpacesPopup>& popup, const std::vector<core::Space>& saved,
                        const std::variant<plat::KeyCode, std::string>& key);
// Highlights the row under the pointer; taken over the popup.
PopupResponse popup_pointer_move(std::optional<SavedSpacesPopup>& popup, std::int32_t x, std::int32_t y);
// A press on a row chooses it, one in the search field moves the caret, one
// outside closes the popup (and is taken, so it clicks nothing under it).
PopupResponse popup_button(std::optional<SavedSpacesPopup>& popup, std::uint8_t button, bool released,
                           std::int32_t x, std::int32_t y);
// Over the popup, the wheel scrolls its rows.
PopupResponse popup_wheel(std::optional<SavedSpacesPopup>& popup, const std::vector<core::Space>& saved,
                          float vertical, std::int32_t x, std::int32_t y);

// The texts the painted popup shows, one "x y text" line each at the text's
// centre in window pixels, for tests that find a row without reading the
// picture; empty for a closed popup.
std::vector<std::string> popup_text_lines(const std::optional<SavedSpacesPopup>& popup,
                                          const std::vector<core::Space>& saved);

}  // namespace views
