/*
 * Shows the board in a node editor and turns what the user does there into changes of the map or
 * into actions. Each frame settles the card in focus first, then draws cards and links, then
 * collects new links, removed links and deletions, and lastly draws the card panel. Ids are built
 * from positions in the map's lists, so the lists must keep their order between drawing an element
 * and reading back what happened to it. Requests from the panel are stored in `state` and take
 * effect a frame later, because the editor has already run by then.
 */
#include "space/tasks/mappanel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <unordered_map>
#include <utility>

#include "core/utf8.h"
#include "space/tasks/mapcorner.h"

namespace tasks {

namespace {

constexpr std::uint32_t kIconFeature = 0xE412;
constexpr std::string_view kEditor = "code-map";
constexpr float kPi = std::numbers::pi_v<float>;

std::string icon_text(std::uint32_t code) {
    std::string out;
    core::append_utf8(out, code);
    return out;
}

bool is_feature_key(std::string_view key) { return key.size() > 2 && key.starts_with("f:"); }
bool is_code_key(std::string_view key) { return key.size() > 2 && key.starts_with("c:"); }

// Each card owns six pin ids in a row, which makes the number reversible. Pin 3 of card 2 is
// kPinBase + 15, and 15 / 6 gives card 2 again, as the code for new connections relies on.
std::uint32_t pin(std::size_t k, std::uint32_t n) { return kPinBase + 6 * std::uint32_t(k) + n; }

// Stage glyph and badge tone.
std::pair<std::uint32_t, std::uint8_t> stage_badge(FeatureStage stage) {
    switch (stage) {
        case FeatureStage::Draft: return {0xE1F9, 0};
        case FeatureStage::Building: return {0xE059, 0};
        case FeatureStage::Review: return {0xE0BA, 3};
        case FeatureStage::Done: return {0xE13C, 2};
    }
    return {0xE1F9, 0};
}

// A null result is expected, for a card without a number or with one that no feature has;
// feature_body then draws an empty body.
const BoardFeature* feature_of(const BoardState& map, const BoardCard& card) {
    if (!card.number) return nullptr;
    for (const BoardFeature& f : map.features)
        if (f.id == *card.number) return &f;
    return nullptr;
}

std::optional<std::size_t> card_index(const BoardState& map, std::string_view key) {
    for (std::size_t k = 0; k < map.cards.size(); ++k)
        if (map.cards[k].key == key) return k;
    return std::nullopt;
}

void body_text(quorl::Ctx& ctx, std::string_view text, float size, std::uint8_t palette) {
    quorl::begin_node_body(ctx);
    quorl::Style box;
    box.width = quorl::fill();
    box.padding_x = 10;
    box.padding_y = 6;
    quorl::column(ctx, box);
    if (!text.empty()) quorl::text(ctx, text, 0, size, quorl::theme_marker(palette), true);
    quorl::end_container(ctx);
    quorl::end_node_body(ctx);
}

void feature_body(quorl::Ctx& ctx, const BoardFeature* feature, const scan::FeatureMap* runs) {
    quorl::begin_node_body(ctx);
    quorl::Style box;
    box.width = quorl::fill();
    box.padding_x = 10;
    box.padding_y = 6;
    box.gap = 6;
    quorl::column(ctx, box);
    if (feature) {
        // The page's run state when it keeps them, else the board's stage.
        const scan::FeatureState state = runs ? feature_run_state(*runs, feature->id) : run_state_of(feature->stage);
        // The cast takes a run state as the stage with the same number, so the two enums have to
        // keep the same order. Tone 0 uses palette entry 7, and the others are counted from 11, so
        // Review with tone 3 uses 14.
        const auto [glyph, tone] = stage_badge(FeatureStage(state));
        const quorl::Colour colour = quorl::theme_marker(tone == 0 ? 7 : 11 + tone);
        quorl::Style badge;
        badge.gap = 4;
        badge.align = quorl::Align::Center;
        quorl::row(ctx, badge);
        quorl::text(ctx, icon_text(glyph), 4, 12, colour, false);
        quorl::text(ctx, scan::feature_state_word(state), 1, 12, colour, false);
        quorl::end_container(ctx);
        if (!feature->desc.empty()) quorl::text(ctx, feature->desc, 0, 12, quorl::theme_marker(7), true);
    }
    quorl::end_container(ctx);
    quorl::end_node_body(ctx);
}

// The secondary links run between the cards' sides, by which lies further right.
std::pair<std::uint32_t, std::uint32_t> side_pins(const BoardState& map, std::size_t a, std::size_t b) {
    // The middles are compared, not the left edges, because cards differ in width. With b to the
    // right the link leaves a's right side (pin 5) and enters b's left side (pin 2); otherwise it
    // runs from a's left (4) to b's right (3). Equal middles count as right.
    const BoardCard& ca = map.cards[a];
    const BoardCard& cb = map.cards[b];
    const float centre_a = ca.x + map_card_width(ca) / 2, centre_b = cb.x + map_card_width(cb) / 2;
    if (centre_b >= centre_a) return {pin(a, 5), pin(b, 2)};
    return {pin(a, 4), pin(b, 3)};
}

// The card panel over the lower part of the board, `top` below the board's top.
void open_card_panel(quorl::Ctx& ctx, const BoardState& map, const BoardCard& card, const MapPanelInputs& inputs,
                     float height, float top, MapPanelState& state, PageActions& actions) {
    quorl::Style layer;
    layer.width = quorl::fill();
    layer.height = quorl::fill();
    layer.padding_top = top;
    layer.padding_x = 12;
    quorl::column(ctx, layer);
    CardPanelInputs in;
    in.map = &map;
    in.key = card.key;
    // The 24 is the layer's padding of 12 on both sides, and a very narrow board gives 0, not a
    // negative width.
    in.width = std::max(inputs.width - 24, 0.0f);
    in.height = height;
    in.agents = inputs.agents;
    in.build = inputs.build;
    card_panel(ctx, in, state.card_panel, actions);
    quorl::end_container(ctx);
}

}  // namespace

// A lane covers its columns less a gap of 24, and a span of 0 counts as one column. Other code
// uses these widths to find a card's middle and right edge, so they must agree with what is drawn.
float map_card_width(const BoardCard& card) {
    switch (card.card) {
        case CardType::Lane: return float(std::max<std::uint8_t>(card.span, 1)) * kColumnWidth - 24;
        case CardType::Code: return 232;
        case CardType::Feature: return 264;
    }
    return 232;
}

// Fits the width only; the height may run off the board. The 64 is a margin of 32 on each side. On
// a board 1000 wide, cards spanning 600 would allow a zoom of 1.56, held to 1, and are centred.
// Cards spanning 2000 would need 0.468, held to 0.7, and as 1400 is still too wide they start at
// the left margin.
void fit_map_view(const BoardState& map, float width, float header_height, quorl::NodeEditorView& view) {
    if (map.cards.empty()) return;
    float min_x = std::numeric_limits<float>::max(), min_y = min_x, max_x = std::numeric_limits<float>::lowest();
    for (const BoardCard& card : map.cards) {
        min_x = std::min(min_x, card.x);
        min_y = std::min(min_y, card.y);
        max_x = std::max(max_x, card.x + map_card_width(card));
    }
    const float usable = width - 64;
    const float span = max_x - min_x;
    const float zoom = std::clamp(span > 0 ? usable / span : 1.0f, 0.7f, 1.0f);
    view.zoom = zoom;
    if (span * zoom > usable)
        view.pan_x = 32 - min_x * zoom;
    else
        view.pan_x = width / 2 - (min_x + max_x) / 2 * zoom;
    const float top = header_height > 0 ? header_height : 30.0f * float(map.counts.size()) + 74;
    // When the leftmost card begins at 280 or further right, it is clear of the corner panel,
    // which is 260 wide, and the cards can start 32 below the top. Otherwise they start 32 below
    // the panel, whose height is estimated while none is known.
    if (min_x * zoom + view.pan_x >= 280)
        view.pan_y = 32 - min_y * zoom;
    else
        view.pan_y = (top + 32) - min_y * zoom;
}

// At least one end must be a feature, and the other a feature or a code file, so two files cannot
// be joined by hand and a lane cannot be joined at all. The duplicate test looks at the direction:
// a to b and b to a may both exist.
bool add_map_link(BoardState& map, std::size_t from, std::size_t to) {
    if (from >= map.cards.size() || to >= map.cards.size()) return false;
    const std::string& a = map.cards[from].key;
    const std::string& b = map.cards[to].key;
    if (a == b) return false;
    const bool fa = is_feature_key(a), fb = is_feature_key(b);
    const bool accepted = (fa && fb) || (fa && is_code_key(b)) || (is_code_key(a) && fb);
    if (!accepted) return false;
    for (const MapLink& link : map.links)
        if (link.from == a && link.to == b) return false;
    map.links.push_back({a, b});
    ++map.revision;
    return true;
}

// Undoes the numbering used when the links are drawn, where the first link has the id
// kUserLinkBase + 1. The base itself gives 0 - 1, which wraps to a huge unsigned number and is
// refused by the size test.
bool remove_map_link(BoardState& map, std::uint32_t link_id) {
    if (link_id < kUserLinkBase) return false;
    const std::size_t position = link_id - kUserLinkBase - 1;
    if (position >= map.links.size()) return false;
    map.links.erase(map.links.begin() + std::ptrdiff_t(position));
    ++map.revision;
    return true;
}

// Starting `seen` with the card's own key keeps it out of its own result, even with a link to
// itself. Neighbours come in the order tree, imports, links, each once, whichever end of the link
// they are on.
std::vector<std::string> related_cards(const BoardState& map, std::string_view key) {
    std::vector<std::string> keys;
    std::set<std::string, std::less<>> seen{std::string(key)};
    auto add = [&](const std::string& other) {
        if (seen.insert(other).second) keys.push_back(other);
    };
    for (const std::vector<MapLink>* list : {&map.tree, &map.imports, &map.links})
        for (const MapLink& link : *list) {
            if (link.from == key) add(link.to);
            if (link.to == key) add(link.from);
        }
    return keys;
}

void card_pins(quorl::Ctx& ctx, std::size_t k) {
    struct Pin {
        bool output;
        std::uint8_t side;
        float place;
    };
    // The position in this table is the pin number that the links count on: tree links go from 1
    // (bottom) to 0 (top), and side_pins picks among 2 to 5. On the left and right sides the input
    // sits at 0.35 and the output at 0.7, so they do not overlap.
    static constexpr Pin kPins[6] = {
        {false, quorl::kPortTop, 0.5f},  {true, quorl::kPortBottom, 0.5f}, {false, quorl::kPortLeft, 0.35f},
        {false, quorl::kPortRight, 0.35f}, {true, quorl::kPortLeft, 0.7f},   {true, quorl::kPortRight, 0.7f},
    };
    for (std::uint32_t n = 0; n < 6; ++n) {
        quorl::PortOptions options;
        options.side = kPins[n].side;
        options.side_position = kPins[n].place;
        if (kPins[n].output)
            quorl::output_port(ctx, pin(k, n), "", options);
        else
            quorl::input_port(ctx, pin(k, n), "", options);
    }
}

void code_map_panel(quorl::Ctx& ctx, BoardState& map, const MapPanelInputs& inputs, MapPanelState& state,
                    PageActions& actions) {
    if (map.cards.empty()) {
        code_map_empty(ctx, inputs.scanning, actions, inputs.add_features ? &state.feature_form : nullptr);
        state.open_card.reset();
        return;
    }

    // The view is fitted on first showing and again when the scan time changes, so links and moved
    // cards leave the user's pan and zoom alone. `fitted` holds an optional inside an optional,
    // which tells "not fitted yet" from "fitted to a map without a scan time".
    if (!state.fitted || *state.fitted != map.scanned) {
        state.fitted = map.scanned;
        fit_map_view(map, inputs.width, inputs.header_height, state.view);
    }

    std::optional<std::size_t> focused;
    // The exchange takes the request, so it acts once, and a key that no card has is dropped
    // without effect. The card is centred across and its top set at 28% of the height, 168 on a
    // board 600 high, which leaves the lower part to the card panel.
    if (std::optional<std::string> request = std::exchange(state.focus_request, std::nullopt)) {
        if (std::optional<std::size_t> k = card_index(map, *request)) {
            const BoardCard& card = map.cards[*k];
            if (state.view.zoom <= 0) state.view.zoom = 1;
            const float zoom = state.view.zoom;
            state.view.pan_x = inputs.width / 2 - (card.x + map_card_width(card) / 2) * zoom;
            state.view.pan_y = 0.28f * inputs.height - zoom * card.y;
            focused = *k;
        }
    }
    // Comes before the selection is read, so that a closed card is out of focus in this same
    // frame. A focus request made together with it still wins, as its card is selected after
    // drawing.
    if (std::exchange(state.clear_selection, false)) quorl::select_node(ctx, kEditor, std::nullopt);

    const std::vector<std::uint32_t> selected_before = quorl::selected_nodes(ctx, kEditor);
    std::optional<std::size_t> in_focus = focused;
    // Without a request, the focus is the one selected card; several selected cards or a lane give
    // none. Node ids start at 1, hence the step of one, and the bound guards against a selection
    // from a map that had more cards.
    if (!in_focus && selected_before.size() == 1 && selected_before[0] >= 1 &&
        selected_before[0] <= map.cards.size() && map.cards[selected_before[0] - 1].card != CardType::Lane)
        in_focus = selected_before[0] - 1;
    std::set<std::string, std::less<>> highlight;
    std::string focus_key;
    if (in_focus) {
        focus_key = map.cards[*in_focus].key;
        highlight.insert(focus_key);
        for (std::string& key : related_cards(map, focus_key)) highlight.insert(std::move(key));
    }

    std::vector<std::pair<float, float>> places;
    // The positions before drawing, compared afterwards to find out whether a card was dragged.
    places.reserve(map.cards.size());
    for (const BoardCard& card : map.cards) places.emplace_back(card.x, card.y);

    quorl::NodeEditorOptions options;
    options.width = inputs.width;
    options.width_kind = std::uint8_t(quorl::SizeKind::Fixed);
    options.height = inputs.height;
    options.height_kind = std::uint8_t(quorl::SizeKind::Fixed);
    options.min_zoom = 0.2f;
    options.max_zoom = 1.5f;
    // The minimap is left out on narrow boards, and also while a card is in focus, when the panel
    // covers the lower part of the board.
    options.minimap = inputs.width >= 520 && !in_focus;
    bool changed = false;
    if (quorl::node_editor(ctx, kEditor, state.view, options)) {
        for (std::size_t k = 0; k < map.cards.size(); ++k) {
            BoardCard& card = map.cards[k];
            const std::uint32_t node = std::uint32_t(k) + 1;
            const bool lane = card.card == CardType::Lane;
            const bool lit = !in_focus || highlight.contains(card.key);
            quorl::NodeOptions node_options;
            node_options.width = map_card_width(card);
            // Cards unrelated to the one in focus are dimmed, lanes to 0.4 and the others to 0.72.
            if (!lit) node_options.opacity = lane ? 1 - 0.6f : 1 - 0.28f;
            std::string icon = icon_text(card.card == CardType::Feature ? kIconFeature : category_icon(card.kind));
            node_options.icon = icon;
            const std::string title = card.title + "##" + card.key;
            quorl::begin_node(ctx, node, card.x, card.y, title, node_options);
            if (card.card == CardType::Feature) {
                card_pins(ctx, k);
                feature_body(ctx, feature_of(map, card), inputs.build.runs);
            } else if (card.card == CardType::Code) {
                card_pins(ctx, k);
                body_text(ctx, card.sub, 11, 7);
            } else {
                body_text(ctx, card.sub, 12, 6);  // the secondary text colour: 2 is the card's own fill
            }
            quorl::end_node(ctx);
        }

        // Cards by key, for the links' ends.
        std::unordered_map<std::string_view, std::size_t> by_key;
        // The map holds views into the cards' keys, so no card may be added, removed or renamed
        // while it is in use. If a key occurs twice the first card is kept, which agrees with
        // card_index.
        by_key.reserve(map.cards.size());
        for (std::size_t k = 0; k < map.cards.size(); ++k) by_key.emplace(map.cards[k].key, k);
        auto index_of = [&by_key](std::string_view key) -> std::optional<std::size_t> {
            const auto it = by_key.find(key);
            if (it == by_key.end()) return std::nullopt;
            return it->second;
        };
        std::set<std::pair<std::string_view, std::string_view>> tree_pairs;
        if (in_focus)
            for (const MapLink& link : map.tree) tree_pairs.emplace(link.from, link.to);
        // The id follows the position in the list even when links are skipped for a missing end,
        // so an id means the same link whatever else is drawn.
        for (std::size_t i = 0; i < map.tree.size(); ++i) {
            const MapLink& link = map.tree[i];
            const auto a = index_of(link.from), b = index_of(link.to);
            if (!a || !b) continue;
            quorl::plain_edge(ctx, std::uint32_t(i) + 1, pin(*a, 1), pin(*b, 0));
        }
        auto secondary = [&](std::uint32_t id, const MapLink& link) {
            const auto a = index_of(link.from), b = index_of(link.to);
            if (!a || !b) return;
            const auto [from, to] = side_pins(map, *a, *b);
            quorl::EdgeOptions edge;
            edge.dashed = true;
            quorl::edge(ctx, id, from, to, "", edge);
        };
        // Imports are drawn only for the card in focus, since showing them together would bury the
        // board in lines. One that the tree already shows in the same direction is left out.
        if (in_focus)
            for (std::size_t i = 0; i < map.imports.size(); ++i) {
                const MapLink& link = map.imports[i];
                if (link.from != focus_key && link.to != focus_key) continue;
                if (tree_pairs.contains({link.from, link.to})) continue;
                secondary(kImportLinkBase + std::uint32_t(i) + 1, link);
            }
        for (std::size_t i = 0; i < map.links.size(); ++i) secondary(kUserLinkBase + std::uint32_t(i) + 1, map.links[i]);

        // Pins may arrive from anywhere in the editor, so ids below the base are ignored before
        // the subtraction, which would wrap. Dividing by 6 gives the card back from any of its
        // pins, and add_map_link decides whether the pair is allowed.
        while (std::optional<std::pair<std::uint32_t, std::uint32_t>> c = quorl::take_connection(ctx)) {
            if (c->first < kPinBase || c->second < kPinBase) continue;
            changed |= add_map_link(map, (c->first - kPinBase) / 6, (c->second - kPinBase) / 6);
        }
        quorl::end_node_editor(ctx);
        while (std::optional<std::uint32_t> removed = quorl::take_removed_edge(ctx))
            changed |= remove_map_link(map, *removed);
        // Nothing is removed from the map here. A feature becomes a request to delete it, which
        // the receiver of the actions handles, and for other cards the deletion is ignored, so the
        // card is drawn again in the next frame.
        while (std::optional<std::uint32_t> deleted = quorl::take_deleted_node(ctx)) {
            if (*deleted < 1 || *deleted > map.cards.size()) continue;
            const BoardCard& card = map.cards[*deleted - 1];
            if (card.card == CardType::Feature && card.number) actions.push_back(page::DeleteFeature{*card.number});
        }
        if (focused) quorl::select_node(ctx, kEditor, std::uint32_t(*focused) + 1);
    }

    // Focus and dimming were worked out from the selection before drawing, so a change made during
    // this frame needs another one to show.
    if (quorl::selected_nodes(ctx, kEditor) != selected_before) ctx.repaint_requested = true;
    bool moved = false;
    for (std::size_t k = 0; k < map.cards.size() && k < places.size(); ++k)
        if (map.cards[k].x != places[k].first || map.cards[k].y != places[k].second) moved = true;
    // A drag raises the revision once for the frame, however many cards moved. Links raise it
    // themselves, so below it is enough to report one change for everything.
    if (moved) {
        ++map.revision;
        changed = true;
    }
    if (changed) actions.push_back(page::CodeMapChanged{});

    // The card panel slides up from the bottom for the card in focus and
    // keeps showing it while it slides away.
    if (in_focus) state.open_card = map.cards[*in_focus].key;
    // The animation is advanced in every frame that has cards, also without a focus, so that the
    // panel can slide out after the selection is gone.
    const float slide =
        quorl::animate(ctx, quorl::id_from_label(ctx, "card-panel-slide"), in_focus ? 1.0f : 0.0f, 0.4f, 0);
    bool drawn = false;
    if (state.open_card && slide > 0.005f)
        if (std::optional<std::size_t> k = card_index(map, *state.open_card)) {
            // The panel takes 42% of the height, held between 200 and 300, then leaves at least 48
            // of the board free, but never gets lower than 120. A board 600 high gives 252, one
            // 200 high gives 152. Fully out, its top is at 600 - 264 = 336, with 12 left below it.
            float h = std::clamp(0.42f * inputs.height, 200.0f, 300.0f);
            h = std::max(std::min(h, inputs.height - 48), 120.0f);
            open_card_panel(ctx, map, map.cards[*k], inputs, h, std::max(inputs.height - (h + 12) * slide, 0.0f),
                            state, actions);
            drawn = true;
        }
    // The key is forgotten only when the panel has slid away or its card no longer exists;
    // dropping it with the focus would make the panel vanish at once.
    if (!in_focus && !drawn) state.open_card.reset();
    // The panel's close button and related rows act from the next frame.
    CardDetailsState& asked = state.card_panel.details;
    // Both requests are taken out of the panel's state, so each acts once, and are put where the
    // start of the next frame looks for them. That frame centres and selects the chosen card
    // before the panel is drawn again.
    if (std::exchange(asked.close_request, false)) state.clear_selection = true;
    if (std::optional<std::string> other = std::exchange(asked.select_request, std::nullopt))
        state.focus_request = std::move(*other);
    if (asked.close_request || state.clear_selection || state.focus_request) ctx.repaint_requested = true;
}

// Fills an L-shaped frame with a box in its corner: a band along the top, one down the left side,
// the box with one rounded corner, and two fillets that lead from the box into the bands. The box
// is half a stroke larger than asked, so a width of 260 and a stroke of 1 give 260.5.
void corner_frame(quorl::Ctx& ctx, quorl::Rect rect, float corner_width, float corner_height, float radius,
                  float stroke, quorl::Colour colour) {
    const float half = stroke / 2;
    const float box_w = corner_width + half, box_h = corner_height + half;
    // The bands along the top and down the left side.
    quorl::fill_rect(ctx, {rect.x, rect.y, std::min(box_w + radius, rect.width), 2 * stroke}, {}, colour);
    // Both bands reach one radius past the box, where the fillets end, but not beyond the rect.
    quorl::fill_rect(ctx, {rect.x, rect.y, 2 * stroke, std::min(box_h + radius, rect.height)}, {}, colour);
    quorl::Radii radii;
    radii.bottom_right = radius;
    quorl::fill_rect(ctx, {rect.x, rect.y, box_w, box_h}, radii, colour);

    // A concave fillet: the square corner piece minus the quarter circle at `centre`.
    auto fillet = [&](quorl::Point corner, quorl::Point centre, float start) {
        // The fan starts at the square corner and follows a quarter circle in 12 steps. Since y
        // grows downwards, going from pi to 1.5 pi leads from the circle's left point to its top
        // point. The points are returned so that the outline can follow the same curve without a
        // gap.
        constexpr int kSegments = 12;
        std::vector<quorl::Point> fan{corner};
        for (int i = 0; i <= kSegments; ++i) {
            const float a = start + float(i) / kSegments * kPi / 2;
            fan.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
        }
        quorl::fill_polygon(ctx, fan, colour);
        return fan;
    };
    // Right of the box, under the top band; under the box, right of the left band.
    const auto upper = fillet({rect.x + box_w, rect.y + 2 * stroke}, {rect.x + box_w + radius, rect.y + 2 * stroke + radius},
                              kPi);
    const auto lower = fillet({rect.x + 2 * stroke, rect.y + box_h}, {rect.x + 2 * stroke + radius, rect.y + box_h + radius},
                              kPi);

    // The inner outline, from the bottom of the left band up to the top band's right end.
    std::vector<quorl::Point> outline;
    // The points must run in one direction along the edge: up the left band, round the lower
    // fillet, along the box's bottom, round its corner, up its right side, round the upper fillet
    // and out to the right. Both fillet loops start at 1, because point 0 is the fan's square
    // corner and lies off the curve.
    outline.push_back({rect.x + 2 * stroke, rect.y + std::min(box_h + radius, rect.height)});
    for (std::size_t i = 1; i < lower.size(); ++i) outline.push_back(lower[i]);
    constexpr int kCorner = 12;
    for (int i = 0; i <= kCorner; ++i) {
        // The angle falls from pi / 2 to 0, which leads from the bottom edge of the box to its
        // right edge and so continues the direction of the line.
        const float a = kPi / 2 - float(i) / kCorner * kPi / 2;
        outline.push_back({rect.x + box_w - radius + radius * std::cos(a), rect.y + box_h - radius + radius * std::sin(a)});
    }
    for (std::size_t i = 1; i < upper.size(); ++i) outline.push_back(upper[i]);
    outline.push_back({rect.x + rect.width, rect.y + 2 * stroke});
    quorl::polyline(ctx, outline, stroke, quorl::theme_marker(8), false);
}

}  // namespace tasks
