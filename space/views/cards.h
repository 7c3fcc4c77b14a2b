#pragma once
// The band above each terminal: a grid panel's header (name, folder, notes,
// Clear, Close), a canvas card's header (collapse, number, icon, name or the
// rename field, activity, folder, Close), and the grid header (title, New
// terminal, the Grid/Canvas switch). Every control reports an action and
// claims its header band as an input region.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/views/actions.h"
#include "space/views/overlay.h"
#include "space/views/space_models.h"
#include "ui/ctx.h"

namespace views {

struct HitRegion;

struct HeaderContext {
    std::vector<OverlayAction>& actions;
    std::vector<HitRegion>& hits;
    std::optional<FolderSearchState>& folder_search;
    RenameState& rename;
    float scale = 1;
    bool popup_drawn = false;  // a header showed the folder search
};

void card_frame(quorl::Ctx& ctx, const CardItem& card, HeaderContext& h);
void panel_frame(quorl::Ctx& ctx, const CardItem& card, HeaderContext& h);
void grid_header_frame(quorl::Ctx& ctx, const GridHeader& header, float scale, std::vector<OverlayAction>& actions,
                       std::vector<HitRegion>& hits);
void layout_switch(quorl::Ctx& ctx, std::int32_t layout, float header_width_px, float scale,
                   std::vector<OverlayAction>& actions);

// ---- rules the headers follow ----

// The units a canvas card's name may take in a header `width` units wide.
float card_name_space(float width, Activity activity);
// How many characters of the name fit that space.
std::size_t card_name_chars(float space);
// How many characters of a grid panel's folder path its button shows.
std::size_t panel_folder_chars(float width);
// A header's opacity: below 1 as given but at least 0.001; else opaque.
float header_opacity(float opacity);
// The name a committed rename sends: trimmed at both ends.
std::string committed_name(std::string_view edited);
// The words and theme colours of an activity badge; none for no activity.
struct ActivityLook {
    std::string_view word;
    std::uint8_t colour = 0;
};
std::optional<ActivityLook> activity_look(Activity activity);
// The tooltip of a panel's notes button.
std::string_view notes_tooltip(std::uint8_t state);

// Starts an inline rename of a canvas card with its current name.
void start_rename(RenameState& rename, std::uint64_t node, std::string_view name);

}  // namespace views
