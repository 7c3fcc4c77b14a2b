/*
 * Adds features to the board, mirrors their stages into the page's run list, and draws the form
 * that asks for a new one. The form never touches the board: it queues page::AddFeature with the
 * text as typed, and add_feature does the trimming, cutting and numbering. add_feature raises
 * map.revision on success, while feed_feature_map raises runs.changes only when the list it
 * rebuilt differed.
 */
#include "space/tasks/featurecard.h"

#include <algorithm>
#include <limits>

#include "core/utf8.h"
#include "space/tasks/texts.h"
#include "ui/widgets/button.h"
#include "ui/widgets/field.h"

namespace tasks {

namespace {

constexpr std::uint32_t kIconAdd = 0xE13D;

std::string icon_text(std::uint32_t code) {
    std::string out;
    core::append_utf8(out, code);
    return out;
}

// The longest start of `text` of at most `limit` bytes that ends between
// two characters.
std::string_view cut_to(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text;
    // Here the text is longer than the limit, so text[end] is in range. With limit 4, "abcé" (five
    // bytes) has the second byte of é at index 4; end steps back to 3 and the result is "abc".
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

std::expected<std::uint32_t, std::string> add_feature(BoardState& map, std::string_view name, std::string_view desc) {
    // Trimmed first so that leading blanks do not use up the limit, and again because the cut may
    // fall just after a space.
    const std::string title = trim_text(cut_to(trim_text(name), kFeatureNameChars));
    if (title.empty()) return std::unexpected("Give the feature a name first.");
    // Ids start at 1 on an empty board. With 3 and 7 in use the next is 8; gaps are not filled.
    std::uint32_t id = 1;
    bool any = false;
    std::uint32_t largest = 0;
    for (const BoardFeature& f : map.features) {
        largest = any ? std::max(largest, f.id) : f.id;
        any = true;
    }
    if (any) {
        // Tested before adding one, which would wrap to 0. Up to here nothing was changed, so a
        // refusal leaves the map as it was.
        if (largest == std::numeric_limits<std::uint32_t>::max())
            return std::unexpected("The map holds as many features as it can.");
        id = largest + 1;
    }
    // The feature column: below the lowest feature card, else where the
    // first one goes.
    float y = kRowHeight;
    // Lets the first feature card replace the starting y even when it lies above kRowHeight; a
    // plain maximum would ignore such a card.
    bool below = false;
    for (const BoardCard& card : map.cards)
        if (card.card == CardType::Feature) {
            y = below ? std::max(y, card.y + kFeatureSpacing) : card.y + kFeatureSpacing;
            below = true;
        }
    map.features.push_back({id, title, trim_text(cut_to(desc, kFeatureDescChars)), FeatureStage::Draft});
    BoardCard card;
    // page_action_handler builds the same key from the returned id to focus the new card, so both
    // must keep this form: id 8 gives "f:8".
    card.key = "f:" + std::to_string(id);
    card.title = title;
    card.card = CardType::Feature;
    card.number = id;
    card.x = kFeatureColumnX;
    card.y = y;
    map.cards.push_back(std::move(card));
    ++map.revision;
    return id;
}

scan::FeatureState run_state_of(FeatureStage stage) {
    switch (stage) {
        case FeatureStage::Draft: return scan::FeatureState::NotBuilt;
        case FeatureStage::Building: return scan::FeatureState::Working;
        case FeatureStage::Review: return scan::FeatureState::NeedsReview;
        case FeatureStage::Done: return scan::FeatureState::Built;
    }
    return scan::FeatureState::NotBuilt;
}

bool feed_feature_map(scan::FeatureMap& runs, const BoardState& map) {
    // The size test comes first and keeps the index inside both lists in the loop.
    bool same = runs.features.size() == map.features.size();
    for (std::size_t i = 0; same && i < map.features.size(); ++i) {
        const scan::Feature& run = runs.features[i];
        const BoardFeature& f = map.features[i];
        same = run.key == f.id && run.name == f.name && run.state == run_state_of(f.stage);
    }
    if (same) return false;
    // Rebuilt whole, because the order counts as well as the entries.
    runs.features.clear();
    for (const BoardFeature& f : map.features) runs.features.push_back({f.name, f.id, run_state_of(f.stage)});
    ++runs.changes;
    return true;
}

scan::FeatureState feature_run_state(const scan::FeatureMap& runs, std::uint32_t id) {
    for (const scan::Feature& f : runs.features)
        if (f.key == id) return f.state;
    return scan::FeatureState::NeedsReview;
}

void feature_form(quorl::Ctx& ctx, FeatureForm& form, PageActions& actions) {
    const std::string add_icon = icon_text(kIconAdd);
    if (!form.open) {
        quorl::ButtonOptions open;
        open.tooltip = "A card for a piece of work that a coding agent builds";
        if (quorl::button(ctx, "Add a feature", add_icon, open)) {
            form.open = true;
            ctx.repaint_requested = true;
        }
        return;
    }
    quorl::Style box;
    box.label = "feature-form";
    box.width = quorl::fill();
    box.gap = 6;
    quorl::column(ctx, box);
    quorl::TextFieldOptions name;
    name.placeholder = "Feature name";
    name.max_length = kFeatureNameChars;
    name.autofocus = true;
    const std::uint32_t typed = quorl::text_input(ctx, "feature-name", form.name, name);
    quorl::TextFieldOptions desc;
    desc.placeholder = "What should it do?";
    desc.max_length = kFeatureDescChars;
    desc.area_height = 64;
    quorl::text_area(ctx, "feature-desc", form.desc, desc);
    // A name of blanks counts as empty, just as add_feature would refuse it.
    const bool named = !trim_text(form.name).empty();
    quorl::Style buttons;
    buttons.width = quorl::fill();
    buttons.gap = 8;
    quorl::row(ctx, buttons);
    quorl::ButtonOptions add;
    add.disabled = !named;
    add.tooltip = named ? "Puts its card on the map, ready to be built" : "Give the feature a name first.";
    // Enter in the name field works as Add. The button stands first in the test so that it is
    // drawn every frame; the other way round, the short circuit would skip it on the frame Enter
    // is pressed.
    const bool added = quorl::button(ctx, "Add", add_icon, add) || ((typed & quorl::kFieldSubmitted) && named);
    const bool escaped = ctx.key_presses[quorl::kKeyEscape];
    if (escaped) ctx.key_presses[quorl::kKeyEscape] = 0;  // the form takes it, not the panel behind
    const bool cancelled = quorl::button(ctx, "Cancel", std::nullopt, {}) || escaped;
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    // Add wins when both come in one frame. The texts go into the action before the reset, which
    // also closes the form.
    if (added && named) {
        actions.push_back(page::AddFeature{form.name, form.desc});
        form = {};
        ctx.repaint_requested = true;
    } else if (cancelled) {
        form = {};
        ctx.repaint_requested = true;
    }
}

}  // namespace tasks
