#pragma once
// The card panel over the code map: the selected card's details, the cards
// it is related to and the composer that asks a coding agent about it, in
// one, two or three columns by the panel's width.
//
// Units: logical pixels.

#include <cstdint>
#include <span>
#include <string_view>

#include "space/tasks/board.h"
#include "space/tasks/cardbuild.h"
#include "space/tasks/cardcomposer.h"
#include "space/tasks/carddetails.h"
#include "space/tasks/pageaction.h"
#include "ui/quorl.h"

namespace tasks {

inline constexpr float kTwoColumnsWidth = 560;
inline constexpr float kThreeColumnsWidth = 880;

enum class PanelColumns : std::uint8_t { One = 1, Two = 2, Three = 3 };
PanelColumns panel_columns(float width);

// Kept by the page between frames; the tab survives switching cards.
struct CardPanelState {
    std::int32_t tab = 0;  // 0 "Details", 1 "Related"
    CardDetailsState details;
    CardComposerState composer;
    CardBuildState build;
};

// Borrowed for one frame.
struct CardPanelInputs {
    const BoardState* map = nullptr;
    std::string_view key;  // the selected card
    float width = 0, height = 0;
    std::span<const AgentChoice> agents;  // the open space's coding agents
    FeatureBuildFacts build;              // for a feature card's build block
};

void card_panel(quorl::Ctx& ctx, const CardPanelInputs& inputs, CardPanelState& state, PageActions& actions);

}  // namespace tasks
