#pragma once
// The saved-spaces popup: a search field over the saved spaces whose names
// match it, paged with a scroll bar, hung under an anchor of the top bar.
// Its geometry, its painting with the hit rectangles it leaves for the next
// frame, and what its clicks do.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/rect.h"
#include "core/spaces.h"
#include "render/canvas.h"
#include "render/fonts.h"
#include "space/views/spaces.h"

namespace views {

inline constexpr std::size_t popup_rows_per_page = 8;

enum class PopupHitKind : std::uint8_t { Row = 23, Search = 24, Box = 25 };
struct PopupHit {
    PopupHitKind kind = PopupHitKind::Box;
    core::Rect rect;
    std::size_t row = 0;  // for a row: its index in the filtered list
};

struct SavedSpacesPopup {
    std::optional<core::Rect> anchor;  // none: not painted, though still open
    std::string query;
    std::size_t caret = 0;  // byte offset into the query, on a character boundary
    std::size_t rows_per_page = popup_rows_per_page;
    std::size_t scroll = 0;  // the first row shown
    std::optional<std::size_t> hovered;
    float shown = 0;  // the opening animation's value, advanced by the frame
    // What the last painted frame left for clicks and hover, front first.
    std::vector<PopupHit> hits;
};

// The saved spaces whose names hold the query (both in lower case), as
// indices into `spaces`, sorted by name.
std::vector<std::size_t> filter_saved_spaces(const SavedSpacesPopup& popup, const std::vector<core::Space>& spaces);

// Where everything of the popup lies for a client area of width x height.
struct PopupGeometry {
    core::Rect box;
    core::Rect search;      // the search row's hit rectangle
    std::int32_t text_x = 0;
    std::int32_t rows_top = 0;
    std::int32_t row_height = 0;
    std::size_t first = 0, last = 0;  // the rows shown: first .. last - 1
    std::optional<core::Rect> thumb;        // only when the rows do not fit
};
PopupGeometry popup_geometry(const SavedSpacesPopup& popup, const core::Rect& anchor, std::size_t matches,
                             std::int32_t width, std::int32_t height, float scale);

struct PopupColours {
    std::uint32_t text = 0xFFFFFF;
    std::uint32_t muted = 0x999999;
    std::uint32_t background = 0x000000;
    std::uint32_t border = 0x333333;
};

// Paints the popup and returns its hit rectangles (search, rows, box) for
// the front of the frame's list; nothing without an anchor.
std::vector<PopupHit> paint_saved_spaces_popup(render::Canvas& canvas, render::SizedFont& font,
                                               const SavedSpacesPopup& popup, const std::vector<core::Space>& spaces,
                                               float scale, const PopupColours& colours);

// Opens the popup under the anchor with `query` typed in, replacing any
// popup that is open.
void open_saved_spaces_popup(std::optional<SavedSpacesPopup>& popup, const core::Rect& anchor, std::string query,
                             const SpacesHost& host);
// Opens the saved space of the row of the filtered list and closes the
// popup; a row outside the list leaves the popup open as it is. The error
// is for the user.
std::optional<std::string> apply_popup_choice(SpacesState& state, std::optional<SavedSpacesPopup>& popup,
                                              const std::vector<core::Space>& spaces, std::size_t row,
                                              const SpacesHost& host);
// A click in the search field at pointer x puts the caret at the nearest
// character boundary.
void click_popup_search(std::optional<SavedSpacesPopup>& popup, render::SizedFont& font, std::int32_t pointer_x,
                        const core::Rect& field, float scale, const SpacesHost& host);

}  // namespace views
