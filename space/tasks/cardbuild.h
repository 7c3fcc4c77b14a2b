#pragma once
// A feature card's build block in the card panel: Build while it is not
// built, the build's progress, and during review a change request for the
// agent or Approve. It only raises Page actions.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "space/scan/features.h"
#include "space/tasks/pageaction.h"
#include "ui/quorl.h"

namespace tasks {

inline constexpr std::size_t kReviseChars = 4000;

// The build's phase: bit 0 once its agent works; kBuildSessionEnded once the
// agent's session has ended.
inline constexpr std::uint8_t kBuildWorking = 1;
inline constexpr std::uint8_t kBuildSessionEnded = 2;

// What the page knows of builds, for one frame.
struct FeatureBuildFacts {
    // The page carries out build_card, revise_card and approve_card: only
    // then is the block drawn.
    bool offered = false;
    std::optional<std::string> agent_name;  // the installed coding agent; none when there is none
    std::function<std::uint8_t(std::uint32_t feature)> phase;
    // Each feature's run state as the page keeps it; without it the cards
    // show the board's stages.
    const scan::FeatureMap* runs = nullptr;
};

// Kept by the page: each feature's unsent change request.
struct CardBuildState {
    std::map<std::uint32_t, std::string> revise;
};

struct CardBuildInputs {
    std::string_view description;
    std::uint8_t state = 0;  // 0 not built, 1 building, 2 needs review, 3 built
    std::optional<std::string_view> agent_name;
    std::uint8_t phase = 0;
    std::uint32_t feature = 0;
};

// The Build button's tooltip.
std::string build_tooltip(std::optional<std::string_view> agent_name);

void card_build(quorl::Ctx& ctx, const CardBuildInputs& inputs, std::string& revise, PageActions& actions);

}  // namespace tasks
