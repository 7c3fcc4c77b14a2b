#pragma once
// The folder search panel: where the picker is (up one level and a
// breadcrumb), a search field that narrows the list, the folders (or
// drives), and a footer with key hints, the page and "Open here".

#include <string>
#include <vector>

#include "space/views/actions.h"
#include "space/views/overlay.h"
#include "ui/ctx.h"

namespace views {

inline constexpr float folder_row_height = 40;
inline constexpr std::size_t crumb_chars = 16;

// Built inside the open container of the context, once a frame while its
// popup is open. Sets the close request when a folder was taken.
void folder_search(quorl::Ctx& ctx, FolderSearchState& state, std::vector<OverlayAction>& actions);

// The breadcrumb as shown: with more than three crumbs, "…" (leading where
// the crumb before the last three leads) and the last three.
std::vector<Crumb> shown_crumbs(const FolderPicker& picker);

// "1–10 of 37" when more entries match than rows show, else empty.
std::string page_label(std::uint64_t scroll, std::size_t shown, std::size_t matching, std::uint64_t visible_rows);

// What the empty list says.
std::string empty_list_text(const FolderPicker& picker);

}  // namespace views
