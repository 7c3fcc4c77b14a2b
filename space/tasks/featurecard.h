#pragma once
// The user's feature cards on the code map: a feature added from the board
// (its record, its card in the feature column, a change of the map), the
// form on the board that asks for its name and what it should do, and the
// page's list of each feature's run state, fed from the board's stages so
// that the cards and the card panel show the stage the builds reached.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "space/scan/features.h"
#include "space/tasks/board.h"
#include "space/tasks/pageaction.h"
#include "ui/quorl.h"

namespace tasks {

inline constexpr std::size_t kFeatureNameChars = 120;
inline constexpr std::size_t kFeatureDescChars = 4000;

// Adds a draft feature named `name` (trimmed, at most kFeatureNameChars
// bytes) with its description, and its card "f:{id}" at the foot of the
// feature column; the id is one past the largest in use. The problem in
// plain words when the name is empty or no id is left.
std::expected<std::uint32_t, std::string> add_feature(BoardState& map, std::string_view name, std::string_view desc);

// The run state a build stage is shown as.
scan::FeatureState run_state_of(FeatureStage stage);
// Makes `runs` hold one entry per feature of the map, in the map's order,
// each with the run state of its stage; counts a change when any differed.
// True when it changed.
bool feed_feature_map(scan::FeatureMap& runs, const BoardState& map);
// A feature's run state; one the list does not hold counts as in review.
scan::FeatureState feature_run_state(const scan::FeatureMap& runs, std::uint32_t id);

// The board's form for a new feature, kept by the page between frames.
struct FeatureForm {
    bool open = false;
    std::string name;
    std::string desc;
};

// "Add a feature" while the form is closed; the form while it is open.
// Its Add raises add_feature and closes the form; Cancel and Esc close it.
void feature_form(quorl::Ctx& ctx, FeatureForm& form, PageActions& actions);

}  // namespace tasks
