/*
 * Draws the diagram with the node editor and carries the user's actions back into the shared
 * state. The toolbar wraps the canvas, which does a pending fit, works out ports and wires from
 * the present positions, draws the boxes and then copies pan and zoom back. A table to open
 * travels up through `open`, set by a box's button or by Enter. Selection follows the database
 * view only when that view's choice changes. The functions here save nothing; diagram_view looks
 * for changes afterwards.
 */
#include "space/db/diagramcanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/text.h"
#include "core/utf8.h"
#include "space/db/columns.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/button.h"
#include "ui/widgets/card.h"
#include "ui/widgets/confirm.h"
#include "ui/widgets/nodes.h"

namespace db {
namespace {

// Icon-font glyphs.
constexpr std::string_view kIconTable = "\xEE\x85\xBD";         // U+E17D
constexpr std::string_view kIconView = "\xEE\x82\xBA";          // U+E0BA
constexpr std::string_view kIconKey = "\xEE\x83\xBD";           // U+E0FD
constexpr std::string_view kIconLink = "\xEE\x84\x82";          // U+E102
constexpr std::string_view kIconOpen = "\xEE\x82\xB9";          // U+E0B9
constexpr std::string_view kIconDatabase = "\xEE\x82\xAD";      // U+E0AD

constexpr float kFitMargin = 24;
// Narrower than the range the user can zoom in, so a very large diagram does not fit whole and
// fit_pan has to choose which part to show.
constexpr float kFitMinZoom = 0.5f, kFitMaxZoom = 1;
constexpr float kMinCanvas = 50;
constexpr float kMinZoom = 0.2f, kMaxZoom = 1.5f;
constexpr float kEditorGrid = 8;
constexpr float kMinimapWidth = 520;
constexpr float kBodyZoom = 0.4f;
constexpr float kNearMargin = 40;
constexpr float kHiddenOpacity = 0.3f;
constexpr float kRowHeight = 22;
constexpr std::size_t kFilterShown = 24;


// Counts decoded characters rather than bytes, and adds the ellipsis only when something was cut.
std::string cut_chars(std::string_view text, std::size_t chars) {
    std::size_t pos = 0;
    for (std::size_t n = 0; pos < text.size() && n < chars; ++n) pos += core::decode_utf8(text, pos).length;
    if (pos >= text.size()) return std::string(text);
    return std::string(text.substr(0, pos)) + "…";
}

// Gives null for an id without a box, which the editor's selection may still hold after a rebuild.
// The pointer is good only until the tables are replaced.
const DiagramTable* table_with_id(const DiagramState& state, std::uint32_t id) {
    for (const DiagramTable& t : state.tables)
        if (t.id == id) return &t;
    return nullptr;
}

const DiagramTable* table_named(const DiagramState& state, const TableName& name) {
    for (const DiagramTable& t : state.tables)
        if (t.schema == name.first && t.name == name.second) return &t;
    return nullptr;
}

// Along one axis: the bounds centred, or the hub centred as far as the
// diagram's edges allow when the diagram does not fit.
float fit_pan(float canvas, float low, float high, float hub, float zoom) {
    const float room = canvas - 2 * kFitMargin;
    // Take a canvas of 1000 and bounds from 0 to 3000 at zoom 0.5: 1500 exceeds the room of 952. A
    // hub at 2800 asks for a pan of 500 - 1400 = -900, which is held at 1000 - 24 - 1500 = -524,
    // so the diagram's far edge lands at 976, one margin from the canvas edge.
    if ((high - low) * zoom > room) {
        const float pan = canvas * 0.5f - hub * zoom;
        // The lower limit cannot pass the upper one, as std::clamp requires, because this branch
        // is taken only when the diagram is larger than the room.
        return std::clamp(pan, canvas - kFitMargin - high * zoom, kFitMargin - low * zoom);
    }
    // With a canvas of 1000 and bounds from 0 to 600 at zoom 1, the pan is 500 - 300 = 200,
    // leaving 200 free on both sides.
    return canvas * 0.5f - (high + low) * 0.5f * zoom;
}

}  // namespace

namespace {

std::string counted(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

std::string diagram_counts_text(const DiagramState& state) {
    return counted(state.tables.size(), "table", "tables") + " · " + counted(state.links.size(), "link", "links");
}

// Uses the table's full column count, not the number of rows drawn, so a box cut at 30 rows still
// tells its true size.
std::string diagram_box_counts_text(const DiagramTable& table) {
    std::string text = counted(table.column_count, "column", "columns");
    // A database without an estimate gets no guess.
    if (table.row_estimate >= 0) text += " · ~" + format_approx_count(table.row_estimate);
    return text;
}

// Reads the hidden flags, so apply_diagram_filter has to run first. The text is quoted in the
// user's own letter case, cut to 24 characters.
std::string diagram_matches_text(const DiagramState& state, std::string_view trimmed_filter) {
    const auto shown = std::count(state.hidden.begin(), state.hidden.end(), false);
    return "· " + std::to_string(shown) + " match “" + cut_chars(trimmed_filter, kFilterShown) + "”";
}

// Each port number n owns four ids: 4n+1 input left, 4n+2 input right, 4n+3 output left, 4n+4
// output right. For n = 5 these are 21 to 24, so ids never clash and start at 1. This runs each
// frame because the sides depend on where the boxes are now.
void diagram_ports(DiagramState& state) {
    state.ports.assign(state.tables.size(), {});
    state.wires.clear();
    state.port_set.clear();
    for (const DiagramLink& link : state.links) {
        if (link.from >= state.tables.size() || link.to >= state.tables.size()) continue;
        const std::int32_t f = std::int32_t(link.from_port), t = std::int32_t(link.to_port);
        std::int32_t out = 0, in = 0;
        std::uint8_t out_side = 1, in_side = 0;
        if (link.from == link.to) {
            // A table that refers to itself has both ends on the right edge, so the line loops
            // beside the box instead of crossing it.
            out = 4 * f + 4;
            in = 4 * t + 2;
            in_side = 1;
        } else if (state.tables[link.to].x >= state.tables[link.from].x) {
            // The referenced box is level with or to the right of the referring one, judged by
            // left edges, so the line leaves right and enters left. The last branch mirrors this.
            out = 4 * f + 4;
            in = 4 * t + 1;
        } else {
            out = 4 * f + 3;
            out_side = 0;
            in = 4 * t + 2;
            in_side = 1;
        }
        // Links that share a column and a side share one port, added the first time only. Each
        // link still gets its own wire.
        if (state.port_set.insert(out).second)
            state.ports[link.from].push_back({out, link.from_anchor, false, out_side});
        if (state.port_set.insert(in).second) state.ports[link.to].push_back({in, link.to_anchor, true, in_side});
        state.wires.push_back({link.number, out, in});
    }
}

void fit_diagram(DiagramState& state, float width, float height) {
    // Without boxes the bounds would stay infinite and there would be no hub to index.
    if (state.tables.empty()) return;
    float low_x = INFINITY, low_y = INFINITY, high_x = -INFINITY, high_y = -INFINITY;
    for (const DiagramTable& t : state.tables) {
        low_x = std::min(low_x, t.x);
        low_y = std::min(low_y, t.y);
        high_x = std::max(high_x, t.x + kDiagramBoxWidth);
        high_y = std::max(high_y, t.y + t.height);
    }
    // Counts the column pairs that point at each box from other boxes; links of a table to itself
    // do not make it a hub.
    std::vector<std::size_t> referred(state.tables.size(), 0);
    for (const DiagramLink& l : state.links)
        if (l.from != l.to && l.to < referred.size()) ++referred[l.to];
    // On a tie the first box wins, so with no links at all the hub is box 0.
    const std::size_t hub = std::size_t(std::max_element(referred.begin(), referred.end()) - referred.begin());
    const float hub_x = state.tables[hub].x + kDiagramBoxWidth * 0.5f;
    const float hub_y = state.tables[hub].y + state.tables[hub].height * 0.5f;
    // The tighter axis decides. Bounds of 1904 by 800 in a canvas of 1000 by 700 give 952 / 1904 =
    // 0.5 and 652 / 800 = 0.815, so the zoom is 0.5. The floor of 1 avoids dividing by zero.
    const float zoom = std::clamp(std::min((width - 2 * kFitMargin) / std::max(high_x - low_x, 1.0f),
                                           (height - 2 * kFitMargin) / std::max(high_y - low_y, 1.0f)),
                                  kFitMinZoom, kFitMaxZoom);
    state.view = {fit_pan(width, low_x, high_x, hub_x, zoom), fit_pan(height, low_y, high_y, hub_y, zoom), zoom};
    // Keeps the fit from counting as a change of the view, which would save a layout the user did
    // not touch.
    state.view_snapshot = state.view;
    state.fit_pending = false;
}

// Width and height come from the previous frame's layout, so they may be zero at first. A pending
// fit then waits for a canvas larger than 50 each way.
void draw_diagram_canvas(quorl::Ctx& ctx, DiagramState& state, const DiagramInput& input, float width,
                         float height, std::optional<TableName>& open) {
    if (width > kMinCanvas && height > kMinCanvas && state.fit_pending && !state.tables.empty())
        fit_diagram(state, width, height);
    diagram_ports(state);

    quorl::NodeEditorView view{state.view.pan_x, state.view.pan_y, state.view.zoom};
    quorl::NodeEditorOptions options;
    options.width = 1;
    options.width_kind = std::uint8_t(quorl::SizeKind::Fill);
    options.height = 1;
    options.height_kind = std::uint8_t(quorl::SizeKind::Fill);
    options.min_zoom = kMinZoom;
    options.max_zoom = kMaxZoom;
    options.grid = kEditorGrid;
    options.minimap = width >= kMinimapWidth;
    // Leaves before anything is opened. A select request stays set and is served when the editor
    // is drawn again.
    if (!quorl::node_editor(ctx, kDiagramEditor, view, options)) return;

    const float zoom = view.zoom > 0 ? view.zoom : 1;
    for (std::size_t i = 0; i < state.tables.size(); ++i) {
        DiagramTable& table = state.tables[i];
        quorl::push_id(ctx, table.id);
        quorl::NodeOptions node;
        node.icon = table.is_view ? kIconView : kIconTable;
        node.width = kDiagramBoxWidth;
        // Keeps the box at its full height when the body below is skipped, so ports placed by a
        // fraction of the height stay where they were.
        node.min_height = table.height;
        // A box that does not match the filter is dimmed, not left out, so lines to it keep both
        // ends.
        node.opacity = i < state.hidden.size() && state.hidden[i] ? kHiddenOpacity : 0;
        quorl::begin_node(ctx, table.id, table.x, table.y, table.title, node);
        // Ports are made for every box, even one out of sight, since wires name them by id.
        for (const DiagramPort& port : state.ports[i]) {
            quorl::PortOptions po;
            po.side_position = port.anchor;
            po.side = port.side == 1 ? quorl::kPortRight : quorl::kPortLeft;
            po.connect = quorl::kPortRefuses;
            if (port.input) quorl::input_port(ctx, std::uint32_t(port.id), "", po);
            else quorl::output_port(ctx, std::uint32_t(port.id), "", po);
        }
        // From diagram to canvas units: x 400 at zoom 0.5 and pan 100 lands at 300, and the box's
        // right edge at 300 + 120 = 420.
        const float s = table.x * zoom + view.pan_x, u = table.y * zoom + view.pan_y;
        const bool near = s < width + kNearMargin && u < height + kNearMargin &&
                          s + kDiagramBoxWidth * zoom > -kNearMargin && u + table.height * zoom > -kNearMargin;
        // Rows are the costly part, so they are drawn only where they can be seen and at a zoom of
        // 0.4 or more.
        if (zoom >= kBodyZoom && near) {
            quorl::begin_node_body(ctx);
            diagram_box_body(ctx, table, open);
            quorl::end_node_body(ctx);
        }
        quorl::end_node(ctx);
        quorl::pop_id(ctx);
    }
    for (const DiagramWire& wire : state.wires)
        quorl::plain_edge(ctx, std::uint32_t(wire.number), std::uint32_t(wire.output), std::uint32_t(wire.input));
    // The diagram is not edited from the canvas beyond moving boxes and the view.
    while (quorl::take_connection(ctx)) {
    }
    while (quorl::take_removed_edge(ctx)) {
    }
    while (quorl::take_deleted_node(ctx)) {
    }
    quorl::end_node_editor(ctx);
    // The editor worked on a local copy. Without this, the user's panning and zooming would be
    // lost on the next frame.
    state.view = {view.pan_x, view.pan_y, view.zoom};

    if (state.select_request) {
        // Cleared before the index test, so a request that no longer fits the tables is dropped
        // rather than repeated.
        state.select_request = false;
        if (state.select_index < state.tables.size())
            quorl::select_node(ctx, kDiagramEditor, state.tables[state.select_index].id);
    }

    // Enter opens a table only with the pointer over the editor and exactly one box selected. A
    // table already chosen by a box's button in this frame takes precedence.
    if (!open && ctx.key_presses[quorl::kKeyEnter]) {
        const quorl::Rect r = quorl::rect_of(ctx, quorl::node_editor_id(ctx, kDiagramEditor));
        const bool over = ctx.mouse_inside && ctx.mouse_x >= r.x && ctx.mouse_x < r.x + r.width &&
                          ctx.mouse_y >= r.y && ctx.mouse_y < r.y + r.height;
        const std::vector<std::uint32_t> selected = quorl::selected_nodes(ctx, kDiagramEditor);
        if (over && selected.size() == 1)
            if (const DiagramTable* t = table_with_id(state, selected[0])) open = TableName{t->schema, t->name};
    }

    if (!input.selected) {
        state.synced_selection.reset();
    } else if (!state.synced_selection || *state.synced_selection != *input.selected) {
        // Selecting only on a change lets the user pick another box without being overruled each
        // frame. The name is noted even if no box has it yet; build_diagram asks for the selection
        // again when a later schema brings that table.
        state.synced_selection = *input.selected;
        if (const DiagramTable* t = table_named(state, *input.selected))
            quorl::select_node(ctx, kDiagramEditor, t->id);
    }
}

void diagram_box_body(quorl::Ctx& ctx, const DiagramTable& table, std::optional<TableName>& open) {
    quorl::Style body;
    body.width = quorl::fill();
    body.padding_x = 8;
    quorl::column(ctx, body);

    quorl::Style header;
    header.width = quorl::fill();
    header.direction = quorl::Direction::Row;
    header.align = quorl::Align::Center;
    header.gap = 6;
    // Part of the 73 units that column_anchor puts above the first row, so a change here moves the
    // rows away from their ports.
    header.height = quorl::fixed(28);
    quorl::row(ctx, header);
    if (table.is_view) {
        quorl::BadgeOptions badge;
        badge.size = 1;
        quorl::badge(ctx, "view", badge);
    }
    quorl::text(ctx, diagram_box_counts_text(table),
                quorl::kFontRegular, 11, quorl::theme_marker(quorl::kTextMuted), false);
    quorl::fill_spacer(ctx);
    quorl::ButtonOptions button;
    button.tooltip = "Open in the Data tab";
    button.size = quorl::kSizeSmall;
    if (quorl::icon_button(ctx, kIconOpen, button)) open = TableName{table.schema, table.name};
    quorl::end_container(ctx);

    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const ColumnRow& column = table.rows[i];
        quorl::push_id(ctx, std::uint32_t(i));
        quorl::Style line;
        line.width = quorl::fill();
        line.height = quorl::fixed(kRowHeight);
        line.direction = quorl::Direction::Row;
        line.align = quorl::Align::Center;
        line.gap = 6;
        quorl::row(ctx, line);
        // A column that is both a primary and a foreign key shows the key icon.
        if (column.primary_key || column.foreign_key) {
            quorl::text(ctx, column.primary_key ? kIconKey : kIconLink, quorl::kFontIcons, 12,
                        quorl::theme_marker(column.primary_key ? quorl::kTextDim : quorl::kTextMuted), false);
        } else {
            // As wide as the icon's font size, so names line up with and without an icon.
            quorl::spacer(ctx, 12);
        }
        quorl::text(ctx, column.name, quorl::kFontRegular, 12, quorl::theme_marker(quorl::kText), false);
        quorl::fill_spacer(ctx);
        quorl::text(ctx, column.type, quorl::kFontMono, 10, quorl::theme_marker(quorl::kTextMuted), false);
        quorl::end_container(ctx);
        quorl::pop_id(ctx);
    }
    // Matches the extra row that build_diagram adds to the height. Lines to hidden columns end at
    // this row.
    if (table.hidden_columns > 0) {
        quorl::Style more;
        more.width = quorl::fill();
        more.height = quorl::fixed(kRowHeight);
        more.direction = quorl::Direction::Row;
        more.align = quorl::Align::Center;
        quorl::row(ctx, more);
        quorl::text(ctx, "+" + std::to_string(table.hidden_columns) + " more", quorl::kFontRegular, 11,
                    quorl::theme_marker(quorl::kTextMuted), false);
        quorl::end_container(ctx);
    }
    quorl::end_container(ctx);
}

void diagram_toolbar(quorl::Ctx& ctx, DiagramState& state, std::string_view filter, const DiagramInput& input,
                     bool& rearrange, std::optional<TableName>& open) {
    quorl::Style page;
    page.width = quorl::fill();
    page.height = quorl::fill();
    page.gap = 8;
    quorl::column(ctx, page);

    quorl::Style bar;
    bar.width = quorl::fill();
    bar.direction = quorl::Direction::Row;
    bar.align = quorl::Align::Center;
    bar.gap = 8;
    quorl::row(ctx, bar);
    quorl::text(ctx, diagram_counts_text(state), quorl::kFontRegular, 12, quorl::theme_marker(quorl::kTextMuted), false);
    // `filter` is the lowered form and serves only as the test; the text shown comes from
    // input.filter.
    if (!filter.empty())
        quorl::text(ctx, diagram_matches_text(state, core::trim_white_space(input.filter)), quorl::kFontRegular, 12,
                    quorl::theme_marker(quorl::kTextMuted), false);
    quorl::fill_spacer(ctx);
    quorl::ConfirmOptions confirm;
    confirm.message = "Discard my layout?";
    // Only reported here. diagram_view moves the boxes after this call returns, so the canvas
    // below is still drawn with the old positions.
    if (quorl::confirm_button(ctx, "Re-arrange", confirm)) rearrange = true;
    quorl::end_container(ctx);

    const std::uint32_t wrap_id = quorl::id_from_label(ctx, kDiagramWrap);
    // Read before the wrapper is opened, so this is its size from an earlier frame;
    // draw_diagram_canvas copes with an empty one.
    const quorl::Rect last = quorl::rect_of(ctx, wrap_id);
    quorl::Style wrap;
    wrap.label = kDiagramWrap;
    wrap.width = quorl::fill();
    wrap.height = quorl::fill();
    quorl::open_node(ctx, wrap);
    draw_diagram_canvas(ctx, state, input, last.width, last.height, open);
    quorl::end_container(ctx);

    quorl::end_container(ctx);
}

// Chosen by diagram_view when there are no boxes at all. A filter that matches nothing does not
// lead here, as it only dims the boxes.
void no_tables_state(quorl::Ctx& ctx) {
    quorl::EmptyStateOptions options;
    options.icon = kIconDatabase;
    options.description = "The database has nothing to draw.";
    quorl::empty_state(ctx, "No tables", options);
}

}  // namespace db
