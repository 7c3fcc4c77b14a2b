// Suggestion cards: ready-made starting points as a grid of clickable cards
// with an optional icon, a title, a description and an arrow that slides in
// while the card is hovered; a card sinks slightly while pressed.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "ui/quorl.h"

namespace quorl {

struct Suggestion {
    std::string_view title, icon, description; // icon and description may be empty
};

struct SuggestionState {
    float scale = 0, scale_velocity = 0, hover = 0;
};

// The index of the card clicked in this frame, or -1. Columns below 1: 2.
int suggestion_cards(Ctx& ctx, std::string_view label, std::span<const Suggestion> suggestions, int columns = 2);

} // namespace quorl
