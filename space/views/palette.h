#pragma once
// The command palette over the main window's views, with its two samples:
// the approval card (the command approval dialog on a sample request) and
// the alert banner at the top of the views' content. What an entry asks of
// the App comes back as the views' actions.

#include <vector>

#include "core/rect.h"
#include "space/views/actions.h"
#include "space/views/approval.h"
#include "ui/ctx.h"
#include "ui/widgets/palette_cmd.h"

namespace views {

struct HitRegion;

// Opens the palette at its next frame.
void open_command_palette(quorl::PaletteViewState& state);

// The sample alert banner, at the top of `content` (window pixels) inset by
// 8 units on each side; its rectangle joins the hit list under the id of
// "alert-banner". True in the frame "Mark handled" was pressed.
bool sample_banner(quorl::Ctx& ctx, const quorl::PaletteViewState& state, float scale, const core::Rect& content,
                   std::vector<HitRegion>& hits);

// One frame of the palette and the sample card, after the rest of the views
// (they draw over them): the chosen entry's actions, the card's answer and
// the banner's "Mark handled" (`banner_handled`, from sample_banner this
// frame) become actions and toasts. `view_height` is in logical units.
void run_command_palette(quorl::Ctx& ctx, quorl::PaletteViewState& state, float view_height, bool banner_handled,
                         std::vector<OverlayAction>& actions);

// The views' actions of what an entry asked for.
std::vector<OverlayAction> palette_actions(const quorl::PaletteEffects& effects);

// The sample card's request, for a view `view_height` units tall and a
// dialog `dialog_width` units wide.
ApprovalRequest sample_approval_request(float view_height, float dialog_width);

}  // namespace views
