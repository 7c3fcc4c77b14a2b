// A radio group drawn as a grid of cards: each card shows an optional icon,
// its title, an optional badge and description and a radio dot; exactly one
// card is selected. Arrow keys move the selection while a card shows focus.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "ui/quorl.h"
#include "ui/widgets/widget_kit.h"

namespace quorl {

struct ChoiceCard {
    std::string_view title, description, icon, badge; // empty: absent
};

struct ChoiceCardsOptions {
    SidePadding padding;
    std::int32_t columns = 0; // below 1: the card count under 4, else 2
    std::uint8_t density = 255;
};

// Kept under each card's id.
struct ChoiceCardState {
    float selection = 0, hover = 0;
    bool initialised = false;
};

constexpr float kChoiceMinColumn = 180;

// The radio dot of a card: hover and selection amounts 0..1.
void paint_radio_dot(Ctx& ctx, std::int32_t node, float hover, float selection);

// True when the selected index changed.
bool choice_cards(Ctx& ctx, std::string_view label, std::span<const ChoiceCard> cards, std::uint32_t& selected,
                  const ChoiceCardsOptions& options = {});

} // namespace quorl
