/*
 * Works out which cards of a map are related to one card, and draws that card's title, badges,
 * summary and related list. The counts in the summary, the number beside "Related" and the rows
 * themselves come from card_links, which is computed afresh on each call and keeps nothing between
 * frames. The map is only read. A press on a row or on the close button is left as a request in
 * CardDetailsState together with a repaint request, and is not acted on here. The drawing calls
 * nest, so a container opened by a function has to be ended before that function returns.
 */
#include "space/tasks/carddetails.h"

#include <algorithm>

#include "core/utf8.h"
#include "space/tasks/mapcorner.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/button.h"

namespace tasks {

namespace {

constexpr std::uint32_t kIconFeature = 0xE412, kIconClose = 0xE1B2;
constexpr std::uint32_t kSideIcons[kSideCount] = {0xE11D, 0xE153, 0xE529};

void tone_badge(quorl::Ctx& ctx, std::string_view text, std::string_view icon, std::uint8_t tone) {
    quorl::BadgeOptions options;
    options.icon = icon;
    options.tone = tone;
    quorl::badge(ctx, text, options);
}

quorl::ButtonOptions close_options() {
    quorl::ButtonOptions options;
    options.tooltip = "Close (Esc)";
    return options;
}

// Encodes one code point as UTF-8: U+E412 becomes the three bytes EE 90 92. The result owns its
// bytes, so a caller that goes on using a view of it must keep the string in a local.
std::string icon_text(std::uint32_t code) {
    std::string out;
    core::append_utf8(out, code);
    return out;
}

// Drops the first two bytes of the key, so "xyab" gives "ab" and a key of two bytes or fewer gives
// an empty view. The view points into card.key and must not outlive the card.
std::string_view code_path(const BoardCard& card) {
    return card.key.size() > 2 ? std::string_view(card.key).substr(2) : std::string_view();
}

// Null both for a card without a number and for a number that no feature carries; details_view
// then falls back to "Not built" and "No description." The pointer goes into map.features and
// lasts only until that vector changes.
const BoardFeature* feature_of(const BoardState& map, const BoardCard& card) {
    if (!card.number) return nullptr;
    for (const BoardFeature& f : map.features)
        if (f.id == *card.number) return &f;
    return nullptr;
}

void muted(quorl::Ctx& ctx, std::string_view text) { quorl::text(ctx, text, 0, 12, quorl::theme_marker(7), true); }

std::size_t links_of(const std::vector<CardLink>& links, std::uint8_t relation) {
    return std::size_t(std::count_if(links.begin(), links.end(), [&](const CardLink& l) { return l.relation == relation; }));
}

// Draws one clickable row for each link, in the order card_links gave them, inside a scroll area
// that takes the space left.
void related_rows(quorl::Ctx& ctx, const BoardState& map, const std::vector<CardLink>& links, CardDetailsState& state) {
    quorl::scroll_area(ctx, quorl::id_from_label(ctx, "card-related"), {quorl::fill(), quorl::fill(), 0, 2});
    for (std::size_t i = 0; i < links.size(); ++i) {
        const BoardCard* other = find_card(map, links[i].id);
        // Skipped before push_id and before the row is opened, so the id stack and the containers
        // stay balanced.
        if (!other) continue;
        // The rows share one label, so the link's index in the id stack is what tells them apart.
        quorl::push_id(ctx, std::uint32_t(i));
        quorl::Style row;
        row.label = "related-row";
        row.width = quorl::fill();
        row.padding_x = 8;
        row.padding_y = 5;
        row.gap = 8;
        row.corner_radius = 8;
        row.align = quorl::Align::Center;
        const std::uint32_t id = quorl::row(ctx, row);
        // The top of parent_stack is the row only until the text column below is opened, so the
        // click flag has to be set here.
        quorl::node_at(ctx, ctx.parent_stack.back()).flags |= quorl::kClick;
        const quorl::Response response = quorl::interact(ctx, id, 0);
        if (response.hovered) quorl::set_cursor(ctx, quorl::kCursorHand);
        quorl::text(ctx, icon_text(card_icon(*other)), 4, 14, quorl::theme_marker(6), false);
        quorl::Style words;
        words.width = quorl::fill();
        words.gap = 1;
        quorl::column(ctx, words);
        quorl::text(ctx, other->title, 1, 12, quorl::theme_marker(5), false);
        // A code card also shows its path, as in "Uses · src/a.cpp"; other cards show the relation
        // alone.
        std::string detail(relation_label(links[i].relation));
        if (other->card == CardType::Code) detail += " · " + std::string(code_path(*other));
        quorl::text(ctx, detail, 0, 11, quorl::theme_marker(7), false);
        quorl::end_container(ctx);
        quorl::end_container(ctx);
        if (response.clicked) {
            // The request stores its own copy of the key, so it stays valid after this frame's
            // links and card pointers are gone.
            state.select_request = other->key;
            ctx.repaint_requested = true;
        }
        quorl::pop_id(ctx);
    }
    quorl::end_container(ctx);
}

}  // namespace

// Values other than 0 and 1 read as "Linked", so a new relation needs its own case here.
std::string_view relation_label(std::uint8_t relation) {
    switch (relation) {
        case kRelationUses: return "Uses";
        case kRelationUsedBy: return "Used by";
        default: return "Linked";
    }
}

// Scans the cards for an exact match and returns the first, or null. The pointer is into
// map.cards, so it must not be kept across a change to the map.
const BoardCard* find_card(const BoardState& map, std::string_view key) {
    for (const BoardCard& card : map.cards)
        if (card.key == key) return &card;
    return nullptr;
}

std::uint32_t card_icon(const BoardCard& card) {
    return card.card == CardType::Feature ? kIconFeature : category_icon(card.kind);
}

// Only exactly 1 takes the singular: 0 gives "0 lines", 1 gives "1 line", 2 gives "2 lines".
std::string count_text(std::size_t n, std::string_view one, std::string_view many) {
    return n == 1 ? "1 " + std::string(one) : std::to_string(n) + " " + std::string(many);
}

std::vector<CardLink> card_links(const BoardState& map, std::string_view key) {
    std::vector<CardLink> links;
    // Where both calls and their order matter: the first relation added for a card wins. If A
    // imports B and B imports A, the links of A hold B once, with the relation of whichever import
    // comes first in the map.
    auto add = [&](const std::string& other, std::uint8_t relation) {
        if (other == key || !find_card(map, other)) return;
        if (std::any_of(links.begin(), links.end(), [&](const CardLink& l) { return l.id == other; })) return;
        links.push_back({other, relation});
    };
    for (const MapLink& edge : map.imports) {
        if (edge.from == key)
            add(edge.to, kRelationUses);
        else if (edge.to == key)
            add(edge.from, kRelationUsedBy);
    }
    // Runs after the imports, so a card that is both imported and tied by the user keeps its
    // import relation and is not counted as linked.
    for (const MapLink& tie : map.links) {
        if (tie.from == key)
            add(tie.to, kRelationLinked);
        else if (tie.to == key)
            add(tie.from, kRelationLinked);
    }
    return links;
}

// Draws the title row, then the badges, then a scrolling summary. A Lane card has no badges and an
// empty summary, because the branches below cover only code and feature cards.
void details_view(quorl::Ctx& ctx, const BoardState& map, const BoardCard& card, bool agent_installed) {
    quorl::Style title;
    title.width = quorl::fill();
    title.gap = 8;
    title.align = quorl::Align::Center;
    quorl::row(ctx, title);
    quorl::text(ctx, icon_text(card_icon(card)), 4, 16, quorl::theme_marker(6), false);
    quorl::Style words;
    words.width = quorl::fill();
    quorl::column(ctx, words);
    quorl::text(ctx, card.title, 1, 14, quorl::theme_marker(5), true);
    quorl::end_container(ctx);
    quorl::end_container(ctx);

    const BoardFeature* feature = feature_of(map, card);
    if (card.card != CardType::Lane) {
        quorl::Style badges;
        badges.width = quorl::fill();
        badges.gap = 6;
        badges.wrap = true;
        quorl::row(ctx, badges);
        if (card.card == CardType::Code) {
            const std::string category = icon_text(category_icon(card.kind));
            tone_badge(ctx, category_name(card.kind), category, 0);
            // Keeps the index into kSideIcons in range; a side outside it simply gets no badge.
            if (card.side < kSideCount) {
                const std::string side = icon_text(kSideIcons[card.side]);
                tone_badge(ctx, side_name(card.side), side, 0);
            }
        } else {
            const std::string icon = icon_text(kIconFeature);
            tone_badge(ctx, "Feature", icon, 0);
            static constexpr std::string_view kStates[] = {"Not built", "Working", "Needs review", "Built"};
            static constexpr std::uint8_t kTones[] = {0, 0, 3, 2};
            // The stage serves as an index into both tables: 2 gives "Needs review" with tone 3. A
            // missing feature counts as 0, and a stage of 4 or more falls back to entry 0.
            const std::size_t state = feature ? std::size_t(feature->stage) : 0;
            tone_badge(ctx, kStates[state < 4 ? state : 0], {}, kTones[state < 4 ? state : 0]);
        }
        quorl::end_container(ctx);
    }

    quorl::scroll_area(ctx, quorl::id_from_label(ctx, "card-summary"), {quorl::fill(), quorl::fill(), 0, 6});
    if (card.card == CardType::Code) {
        const std::vector<CardLink> links = card_links(map, card.key);
        quorl::text(ctx, code_path(card), 3, 11, quorl::theme_marker(6), true);
        muted(ctx, count_text(card.lines, "line", "lines"));
        muted(ctx, "Uses " + std::to_string(links_of(links, kRelationUses)) + " · used by " +
                       std::to_string(links_of(links, kRelationUsedBy)));
    } else if (card.card == CardType::Feature) {
        muted(ctx, feature && !feature->desc.empty() ? std::string_view(feature->desc) : "No description.");
        // Counts only the user's own lines, so a card reached through an import does not make the
        // feature look tied.
        const std::size_t tied = links_of(card_links(map, card.key), kRelationLinked);
        muted(ctx, tied == 0 ? "Not tied to any code yet: draw a line from its card."
                             : "Tied to " + count_text(tied, "card", "cards"));
        if (!agent_installed) muted(ctx, "No coding agent is installed to build it.");
    }
    quorl::end_container(ctx);
}

// Only raises the request; the flag is not lowered here, so whoever closes the panel has to reset
// it.
void close_panel_button(quorl::Ctx& ctx, CardDetailsState& state) {
    const std::string close = icon_text(kIconClose);
    if (quorl::icon_button(ctx, close, close_options())) {
        state.close_request = true;
        ctx.repaint_requested = true;
    }
}

void related_view(quorl::Ctx& ctx, const BoardState& map, const BoardCard& card, CardDetailsState& state) {
    const std::vector<CardLink> links = card_links(map, card.key);
    quorl::Style header;
    header.width = quorl::fill();
    header.gap = 6;
    header.align = quorl::Align::Center;
    quorl::row(ctx, header);
    quorl::text(ctx, "Related", 1, 13, quorl::theme_marker(5), false);
    quorl::text(ctx, std::to_string(links.size()), 0, 12, quorl::theme_marker(7), false);
    quorl::fill_spacer(ctx);
    close_panel_button(ctx, state);
    // The header is ended before the empty check, so the early return below leaves no container
    // open.
    quorl::end_container(ctx);
    if (links.empty()) {
        muted(ctx, "Nothing on the map uses it, and it uses nothing on the map.");
        return;
    }
    related_rows(ctx, map, links, state);
}

// Shows the same rows and empty text as related_view, but with a plain heading and no close
// button.
void related_column(quorl::Ctx& ctx, const BoardState& map, const BoardCard& card, CardDetailsState& state) {
    const std::vector<CardLink> links = card_links(map, card.key);
    quorl::text(ctx, "Related " + std::to_string(links.size()), 1, 13, quorl::theme_marker(5), false);
    if (links.empty()) {
        muted(ctx, "Nothing on the map uses it, and it uses nothing on the map.");
        return;
    }
    related_rows(ctx, map, links, state);
}

}  // namespace tasks
