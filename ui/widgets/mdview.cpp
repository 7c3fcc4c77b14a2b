#include "ui/widgets/mdview.h"

#include <algorithm>
#include <variant>

#include "core/text.h"
#include "ui/widgets/code.h"
#include "ui/widgets/data.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/routines.h"
#include "ui/widgets/table.h"

namespace quorl {
namespace {

constexpr float kBlockGap = 10;
constexpr float kHeadingSpace = 6;
constexpr float kMarkerWidth = 22;
constexpr float kWordGapFactor = 0.28f;
constexpr std::string_view kBullet = "\xE2\x80\xA2"; // U+2022

Colour pal(const Ctx& ctx, PaletteIndex index) { return ctx.theme.palette[index]; }

std::int32_t open_child(Ctx& ctx) {
    std::int32_t node = new_node(ctx, 0);
    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(node);
    return node;
}

Node& fill_row(Ctx& ctx, float gap) {
    std::int32_t node = open_child(ctx);
    Node& n = ctx.nodes[std::size_t(node)];
    n.direction = Direction::Row;
    n.width = fill(1);
    n.align_self = Align::Stretch;
    n.gap = gap;
    return n;
}

Node& fill_column(Ctx& ctx, float gap) {
    std::int32_t node = open_child(ctx);
    Node& n = ctx.nodes[std::size_t(node)];
    n.direction = Direction::Column;
    n.width = fill(1);
    n.align_self = Align::Stretch;
    n.gap = gap;
    return n;
}

bool rich(std::span<const InlineSpan> line) {
    return std::any_of(line.begin(), line.end(),
                       [](const InlineSpan& s) { return s.bold || s.italic || s.code || s.strike || s.link; });
}

// A 1-unit line across the node: through its middle when struck, else
// under the text.
void attach_text_line(Ctx& ctx, std::int32_t node, bool strike, Colour colour) {
    ctx.nodes[std::size_t(node)].flags |= kPaintAfter;
    set_paint(ctx, node, markdown_rule_paint(strike, colour));
}

void draw_piece(Ctx& ctx, const InlineSpan& piece, MarkdownStyle& style) {
    Colour colour = piece.link && style.link_colour ? *style.link_colour : style.colour;
    if (piece.code) {
        std::int32_t pill = open_child(ctx);
        Node& n = ctx.nodes[std::size_t(pill)];
        n.padding[kLeft] = n.padding[kRight] = 4;
        n.background = pal(ctx, kSunken);
        for (float& r : n.radii) r = 4;
        LabelOptions o;
        o.style = kFontMono;
        o.size = style.font_size - 1;
        o.tabular = true;
        o.colour = style.code_colour.value_or(colour);
        o.truncate = true; // one line: a pill never wraps inside
        label(ctx, piece.text, o);
        end_container(ctx);
        return;
    }
    std::int32_t font = piece.bold ? kFontMedium : std::int32_t(style.font);
    std::int32_t leaf = text(ctx, piece.text, font, style.font_size * ctx.theme.text_scale, colour, false);
    ctx.nodes[std::size_t(leaf)].line_height = 1.4f;
    if (piece.italic) ctx.nodes[std::size_t(leaf)].flags |= kSlanted;
    if (piece.link) {
        ++style.link_counter;
        std::uint32_t id = id_from_label(ctx, "#link" + std::to_string(style.link_counter));
        ctx.nodes[std::size_t(leaf)].id = id;
        ctx.nodes[std::size_t(leaf)].flags |= kClick;
        Response r = interact(ctx, id, kFocusable);
        if (r.hovered) set_cursor(ctx, kCursorHand);
        if (r.clicked) style.clicked_link = *piece.link;
    }
    if (piece.link || piece.strike) attach_text_line(ctx, leaf, piece.strike, colour);
}

void draw_table(Ctx& ctx, const MarkdownBlock::Table& table) {
    std::vector<TableColumn> columns(table.header.size());
    for (std::size_t c = 0; c < columns.size(); ++c) columns[c].title = table.header[c];
    TableOptions options;
    options.compact = true;
    table_begin(ctx, "table", columns, options);
    const float size = ctx.theme.sizes[kTextMd] * ctx.theme.text_scale;
    for (const auto& cells : table.rows) {
        table_row(ctx, false);
        // A row with more cells than the header draws only as many.
        for (std::size_t c = 0; c < std::min(cells.size(), columns.size()); ++c) {
            table_next_cell(ctx);
            std::int32_t t = text(ctx, cells[c], kFontRegular, size, pal(ctx, kText), true);
            ctx.nodes[std::size_t(t)].line_height = 1.3f;
        }
    }
    end_table(ctx);
}

} // namespace

std::vector<std::vector<InlineSpan>> split_lines(std::span<const InlineSpan> spans) {
    std::vector<std::vector<InlineSpan>> lines(1);
    for (const InlineSpan& s : spans) {
        if (s.is_line_break())
            lines.emplace_back();
        else
            lines.back().push_back(s);
    }
    return lines;
}

std::vector<std::vector<InlineSpan>> split_words(std::span<const InlineSpan> spans) {
    std::vector<std::vector<InlineSpan>> words;
    std::vector<InlineSpan> word;
    auto piece_of = [](const InlineSpan& span, std::string_view text) {
        InlineSpan p = span;
        p.text = std::string(text);
        return p;
    };
    for (const InlineSpan& span : spans) {
        if (span.code) {
            if (!span.text.empty()) word.push_back(span);
            continue;
        }
        std::string_view t = span.text;
        std::size_t start = 0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (!core::is_ascii_space(t[i])) continue;
            if (i > start) word.push_back(piece_of(span, t.substr(start, i - start)));
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
            start = i + 1;
        }
        if (start < t.size()) word.push_back(piece_of(span, t.substr(start)));
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

void inline_runs(Ctx& ctx, std::span<const InlineSpan> spans, MarkdownStyle& style) {
    std::vector<std::vector<InlineSpan>> lines = split_lines(spans);
    fill_column(ctx, 2);
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const std::vector<InlineSpan>& line = lines[li];
        if (!rich(line)) {
            std::string joined;
            for (const InlineSpan& s : line) joined += s.text;
            LabelOptions o;
            o.width = 1;
            o.width_kind = std::uint8_t(SizeKind::Fill);
            o.style = style.font;
            o.size = style.font_size;
            o.colour = style.colour;
            label(ctx, joined, o);
            continue;
        }
        push_id(ctx, std::uint32_t(li));
        Node& row = fill_row(ctx, kWordGapFactor * style.font_size);
        row.flags |= kWrap;
        for (const std::vector<InlineSpan>& word : split_words(line)) {
            std::int32_t w = open_child(ctx);
            ctx.nodes[std::size_t(w)].direction = Direction::Row;
            ctx.nodes[std::size_t(w)].align = Align::Center;
            for (const InlineSpan& piece : word) draw_piece(ctx, piece, style);
            end_container(ctx);
        }
        end_container(ctx);
        pop_id(ctx);
    }
    end_container(ctx);
}

void markdown_view(Ctx& ctx, std::span<const MarkdownBlock> blocks, MarkdownStyle& style) {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        push_id(ctx, std::uint32_t(i));
        const auto& value = blocks[i].value;
        if (const auto* p = std::get_if<MarkdownBlock::Paragraph>(&value)) {
            inline_runs(ctx, p->spans, style);
        } else if (const auto* h = std::get_if<MarkdownBlock::Heading>(&value)) {
            // The extra space sits inside the heading, so the column's gap
            // is counted once.
            const auto heading_column = std::int32_t(ctx.nodes.size());
            float size = style.font_size;
            std::uint32_t font = style.font;
            style.font = h->level == 1 ? kFontDisplay : kFontMedium;
            if (h->level == 1) style.font_size = 22;
            if (h->level == 2) style.font_size = 18;
            if (h->level == 3) style.font_size = 16;
            inline_runs(ctx, h->spans, style);
            if (i > 0) ctx.nodes[std::size_t(heading_column)].padding[kTop] = kHeadingSpace;
            style.font_size = size;
            style.font = font;
        } else if (const auto* c = std::get_if<MarkdownBlock::Code>(&value)) {
            CodeViewOptions o;
            if (!c->language.empty()) o.language = c->language;
            code_view(ctx, "code", c->text, o);
        } else if (const auto* q = std::get_if<MarkdownBlock::Quote>(&value)) {
            Colour colour = style.colour;
            style.colour = pal(ctx, kTextDim);
            Node& row = fill_row(ctx, 12);
            row.align = Align::Stretch;
            std::int32_t bar = new_node(ctx, 0);
            Node& b = ctx.nodes[std::size_t(bar)];
            b.width = fixed(3);
            b.align_self = Align::Stretch;
            b.background = pal(ctx, kBorder);
            for (float& r : b.radii) r = 2;
            fill_column(ctx, 8);
            markdown_view(ctx, q->blocks, style);
            end_container(ctx);
            end_container(ctx);
            style.colour = colour;
        } else if (const auto* l = std::get_if<MarkdownBlock::List>(&value)) {
            fill_column(ctx, 4);
            for (std::size_t j = 0; j < l->items.size(); ++j) {
                push_id(ctx, std::uint32_t(j));
                std::string marker = l->ordered ? std::to_string(std::uint64_t(l->start) + j) + "." : std::string(kBullet);
                Node& row = fill_row(ctx, 4);
                row.align = Align::Start;
                std::int32_t box = open_child(ctx);
                Node& m = ctx.nodes[std::size_t(box)];
                m.direction = Direction::Row;
                m.width = fixed(kMarkerWidth);
                m.padding[kRight] = 4;
                m.justify = Justify::End;
                LabelOptions o;
                o.size = style.font_size;
                o.style = kFontRegular;
                o.tabular = true;
                o.colour = l->ordered ? style.colour : pal(ctx, kTextMuted);
                label(ctx, marker, o);
                end_container(ctx);
                fill_column(ctx, 6);
                markdown_view(ctx, l->items[j], style);
                end_container(ctx);
                end_container(ctx);
                pop_id(ctx);
            }
            end_container(ctx);
        } else if (const auto* t = std::get_if<MarkdownBlock::Table>(&value)) {
            draw_table(ctx, *t);
        } else {
            separator(ctx);
        }
        pop_id(ctx);
    }
}

std::optional<std::string> markdown_with(Ctx& ctx, std::string_view label_text, std::span<const MarkdownBlock> blocks,
                                         float font_size, const MarkdownColours& colours) {
    push_label_id(ctx, label_text);
    fill_column(ctx, kBlockGap);
    MarkdownStyle style;
    // 0 asks for the body size, as a label's size does; the words of a
    // paragraph with emphasis are drawn at this size as it stands.
    style.font_size = font_size > 0 ? font_size : ctx.theme.sizes[kTextMd];
    style.colour = pal(ctx, kText);
    style.code_colour = colours.code;
    style.link_colour = colours.link;
    markdown_view(ctx, blocks, style);
    end_container(ctx);
    pop_id(ctx);
    return style.clicked_link;
}

std::optional<std::string> markdown(Ctx& ctx, std::string_view label_text, std::span<const MarkdownBlock> blocks,
                                    float font_size) {
    return markdown_with(ctx, label_text, blocks, font_size, {});
}

} // namespace quorl
