#pragma once
// The Eco card among the title bar's tools: the "Eco" switch, the number of
// open tips beside it, and a card on hover with the overview (tips, measures,
// tokens a session before and with Eco) or the pending change. It applies
// nothing: every click is raised as an Eco action.

#include "space/eco/action.h"
#include "space/views/raise.h"
#include "ui/quorl.h"

namespace eco {

struct EcoState;

// `open_card` opens the card at once, as if hovered, and keeps it open
// until the pointer has been over it and left.
void eco_card(quorl::Ctx& ctx, const EcoState& state, const views::Raise<EcoAction>& raise, bool open_card = false);
// The card's body alone (the overview or the preview), for the card and its tests.
void eco_card_body(quorl::Ctx& ctx, const EcoState& state, const views::Raise<EcoAction>& raise);

}  // namespace eco
