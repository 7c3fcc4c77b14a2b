#include "ui/widgets/table.h"

#include "ui/internal.h"
#include "ui/widgets/labels.h"
#include "ui/scroll.h"
#include "ui/widgets/widget_kit.h"

namespace quorl {
namespace {

constexpr std::uint32_t kHeaderCellSeed = 0x811CD368u;
constexpr std::uint32_t kFnvBasis = 0x811C9DC5u;
constexpr std::string_view kIconSortAscending = "\xEE\x81\x8A";  // U+E04A
constexpr std::string_view kIconSortDescending = "\xEE\x81\x82"; // U+E042
constexpr std::string_view kIconSortable = "\xEE\x88\x91";       // U+E211
constexpr float kSortIconSize = 12;
constexpr std::size_t kMaxParents = kMaxOpenContainers;

Size column_width(float width, std::uint8_t kind) {
    if (kind == 0) return fill();
    return size_from_kind(width, kind).value_or(fill());
}

std::uint32_t header_cell_id(std::uint32_t table_id, std::uint32_t column) {
    return salted_hash((table_id ^ kHeaderCellSeed) ^ kFnvBasis, {column});
}

} // namespace

float table_content_width(std::span<const TableColumn> columns) {
    float width = 16;
    for (const TableColumn& c : columns) width += c.width_kind == 2 ? c.width : kTableGuessWidth;
    return width;
}

bool table_begin(Ctx& ctx, std::string_view label, std::span<const TableColumn> columns,
                 const TableOptions& options) {
    const auto& p = ctx.theme.palette;
    std::uint32_t id = id_from_label(ctx, label);
    TableRecord record;
    for (const TableColumn& c : columns) record.columns.push_back({c.width, c.width_kind, c.align});
    record.id = id;
    record.striped = options.striped;
    record.compact = options.compact;
    record.row_sense = options.row_sense;
    record.fixed_height = options.height_kind != 0;
    ctx.tables.push_back(std::move(record));
    push_id(ctx, id);

    float radius = ctx.theme.sizes[kRadiusSm];
    std::int32_t frame = open_child(ctx, id);
    {
        Node& n = ctx.nodes[frame];
        n.width = fill();
        n.align_self = Align::Stretch;
        n.background = p[kSurface];
        n.border_colour = p[kBorder];
        n.border_width = 1;
        for (float& r : n.radii) r = radius;
        if (options.height_kind != 0) n.height = column_width(options.height, options.height_kind);
    }

    Style across;
    across.width = fill();
    across.height = options.height_kind != 0 ? fill() : fit();
    std::int32_t sideways = scroll_container(ctx, id ^ kTableScrollKey, across, true);
    // Only sideways: a table of fixed height scrolls its rows in the body's
    // own area, which must get the frame's height rather than the rows'.
    ctx.nodes[sideways].flags &= ~std::uint32_t(kScrollY);

    std::int32_t body = open_child(ctx, 0);
    {
        Node& n = ctx.nodes[body];
        n.align_self = Align::Stretch;
        n.width_hint = table_content_width(columns);
        if (options.height_kind != 0) n.height = fill();
    }

    std::int32_t header = open_child(ctx, 0);
    {
        Node& n = ctx.nodes[header];
        n.direction = Direction::Row;
        n.align = Align::Center;
        n.width = fill();
        n.height = fixed(kTableHeaderHeight);
        set_padding(ctx, n, {}, {0, 8, 0, 8}, 255);
        n.background = p[kSunken];
        n.radii[0] = n.radii[1] = radius - 1;
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const TableColumn& c = columns[i];
        std::uint32_t cell_id = header_cell_id(id, std::uint32_t(i));
        bool sortable = options.sort != nullptr && c.sortable;
        bool sorted = options.sort != nullptr && options.sort->column == std::int32_t(i);
        Response r;
        if (sortable) {
            r = interact(ctx, cell_id, kFocusable);
            if (r.clicked) {
                if (sorted) {
                    options.sort->descending = !options.sort->descending;
                } else {
                    options.sort->column = std::int32_t(i);
                    options.sort->descending = false;
                    sorted = true;
                }
            }
        }
        std::int32_t cell = open_child(ctx, sortable ? cell_id : 0);
        {
            Node& n = ctx.nodes[cell];
            n.direction = Direction::Row;
            n.align = Align::Center;
            n.gap = 4;
            set_padding(ctx, n, {}, {0, 8, 0, 8}, 255);
            n.height = fill();
            n.width = column_width(c.width, c.width_kind);
            n.justify = Justify(std::min<std::uint8_t>(c.align, std::uint8_t(Justify::SpaceAround)));
            if (sortable) n.flags |= kClick;
        }
        if (sortable) hand_cursor_if(ctx, r.hovered);
        Colour title = sorted || r.hovered ? p[kText] : p[kTextDim];
        text_node(ctx, c.title, kFontMedium, text_size(ctx, kTextSm), title, false, 1.3f);
        if (sortable) {
            if (sorted)
                icon_node(ctx, options.sort->descending ? kIconSortDescending : kIconSortAscending, kSortIconSize, p[kText]);
            else
                icon_node(ctx, kIconSortable, kSortIconSize, p[kTextMuted]);
        }
        end_container(ctx);
    }
    end_container(ctx); // header

    std::int32_t divider = new_node(ctx, 0);
    ctx.nodes[divider].width = fill();
    ctx.nodes[divider].height = fixed(1);
    ctx.nodes[divider].background = p[kBorder];

    if (options.height_kind != 0) {
        Style rows;
        rows.width = fill();
        rows.height = fill();
        scroll_container(ctx, id_from_label(ctx, "#body"), rows, false);
    }
    return true;
}

void table_next_cell(Ctx& ctx) {
    if (ctx.tables.empty()) return;
    TableRecord& t = ctx.tables.back();
    if (!t.row_open) return;
    if (t.cell_index > 0) end_container(ctx);
    std::uint32_t index = t.cell_index++;
    std::int32_t cell = new_node(ctx, 0);
    if (index < t.columns.size()) {
        const TableColumnLayout& c = t.columns[index];
        Node& n = ctx.nodes[cell];
        n.direction = Direction::Row;
        n.align = Align::Center;
        n.gap = 8;
        n.width = column_width(c.width, c.width_kind);
        set_padding(ctx, n, {}, {6, 8, 6, 8}, 255);
        n.justify = Justify(std::min<std::uint8_t>(c.align, std::uint8_t(Justify::SpaceAround)));
        n.flags |= kClip;
    }
    if (ctx.parent_stack.size() < kMaxParents) ctx.parent_stack.push_back(cell);
}

} // namespace quorl
