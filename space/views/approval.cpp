/*
 * Turns the command text into wrapped rows and coloured runs each time the view is built, and
 * hands both to a paint callback that draws the rows in view. command_view prepares the data,
 * paint_commands reads it back, and the two meet through a shared CommandPaint and the scroll
 * area's id. wrap_rows and colour_runs work line by line on the same newline split, so a row's
 * line number also picks its offset and its runs. The footer reports the choice through
 * `decision`, and command_approval_dialog puts body and footer into the dialog shell.
 */
#include "space/views/approval.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "space/views/dialogs.h"
#include "space/views/glyphs.h"
#include "space/views/picker.h"
#include "ui/quorl.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/button.h"
#include "ui/widgets/confirm.h"
#include "ui/widgets/highlight.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/painters.h"
#include "ui/widgets/widget_kit.h"

namespace views {

namespace {

constexpr float font_size = 12.5f;
// Times font_size this gives rows of 20 units.
constexpr float line_factor = 1.6f;
// Counted by both command_view's content height and paint_commands' row positions; the two must
// agree or the last row is cut off.
constexpr float padding = 10;
// Mixed into the view's label id, so the scroll state has an id of its own that is still derived
// from the same label.
constexpr std::uint32_t scroll_salt = 0xA9C0;

// Byte length of the UTF-8 character starting at `i`, which must be below text.size(). A stray
// continuation byte or other bad lead counts as 1, so the loops built on this move forward. The
// cap by the bytes left keeps a cut-off character inside the text: 0xE2 with two bytes remaining
// gives 2, not 3.
std::size_t char_length(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t n = c < 0x80 ? 1 : c >> 5 == 0x6 ? 2 : c >> 4 == 0xE ? 3 : c >> 3 == 0x1E ? 4 : 1;
    return std::min(n, text.size() - i);
}

// Counts code points, not bytes, the same measure wrap_rows uses for its columns.
std::size_t chars_in(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); i += char_length(text, i)) ++n;
    return n;
}

// Everything the painter needs, owned here because painting happens through a callback. Rows and
// runs hold byte offsets into their line, and `text` is the copy those offsets are applied to.
struct CommandPaint {
    std::string text;
    // Byte offset of each line in `text`, with the same index as `runs` and CommandRow::line.
    std::vector<std::size_t> line_starts;
    std::vector<CommandRow> rows;
    std::vector<std::vector<ColourRun>> runs;  // per line
    quorl::SyntaxPalette palette{};
    quorl::Colour plain = 0, numbers = 0;
    float line_height = 0, char_width = 0, gutter = 0;
    std::uint32_t scroll = 0;
};

void paint_commands(quorl::Ctx& ctx, std::int32_t node, const CommandPaint& p) {
    const quorl::Rect box = quorl::node_rect(ctx, node);
    const quorl::ScrollState& scroll = quorl::state<quorl::ScrollState>(ctx, p.scroll);
    // Only the rows in view are drawn: a long command has thousands.
    const float top = scroll.offset_y - padding, bottom = scroll.offset_y + scroll.viewport_height;
    // At offset 0 `top` is -10, so it is raised to 0 before the cast: a negative float has no
    // valid unsigned value. At offset 200 with 20-unit rows, 190 / 20 floors to row 9.
    const auto first = static_cast<std::size_t>(std::max(0.0f, std::floor(top / p.line_height)));
    // The extra row covers one that is partly in view. With offset 200 and a viewport of 240, 440
    // / 20 + 1 gives 23, so row 22 is the last drawn if there are that many.
    const auto last = std::min(p.rows.size(), static_cast<std::size_t>(std::max(0.0f, std::ceil(bottom / p.line_height)) + 1));
    for (std::size_t r = first; r < last; ++r) {
        const CommandRow& row = p.rows[r];
        // Centres the 15-unit text height in the 20-unit row, 2.5 units down.
        const float y = box.y + padding + static_cast<float>(r) * p.line_height + (p.line_height - font_size * 1.2f) / 2;
        // This view runs on past the newline to the end of the text; the row and run offsets are
        // what keep drawing inside the line.
        const std::string_view line = std::string_view(p.text).substr(p.line_starts[row.line]);
        // Just the first row of a line starts at byte 0, so continuation rows get no number, while
        // an empty line still gets one.
        if (row.start == 0) {
            const std::string number = std::to_string(row.line + 1);
            quorl::draw_text(ctx, quorl::kFontMono, font_size, box.x + padding, y, p.numbers, number, true);
        }
        float x = box.x + padding + p.gutter;
        // The row is named where it shows, for the view dump.
        const std::string_view shown = line.substr(row.start, row.end - row.start);
        quorl::note_painted_text(ctx, {x, y, static_cast<float>(chars_in(shown)) * p.char_width, font_size * 1.2f},
                                 shown);
        for (const ColourRun& run : p.runs[row.line]) {
            // The part of the run that falls in this row. A run of bytes 0..50 over rows cut at 40
            // is drawn as 0..40, then 40..50 on the next row. Since runs leave no gaps, adding up
            // the piece widths keeps `x` right.
            const std::size_t a = std::max(run.start, row.start), b = std::min(run.end, row.end);
            if (a >= b) continue;
            const std::string_view piece = line.substr(a, b - a);
            const quorl::Colour colour = run.kind == 0 ? p.plain : quorl::resolve_theme_colour(ctx, p.palette[run.kind]);
            quorl::draw_text(ctx, quorl::kFontMono, font_size, x, y, colour, piece, false);
            x += static_cast<float>(chars_in(piece)) * p.char_width;
        }
    }
}

void command_view(quorl::Ctx& ctx, const ApprovalRequest& request) {
    const std::uint32_t id = quorl::push_label_id(ctx, "approval-commands");
    quorl::pop_id(ctx);
    auto paint = std::make_shared<CommandPaint>();
    paint->text = request.commands;
    paint->line_height = line_factor * font_size;
    // At least 1, as the column count divides by it.
    paint->char_width = std::max(1.0f, quorl::text_width(ctx, quorl::kFontMono, font_size, "M", false));
    paint->gutter = quorl::text_width(ctx, quorl::kFontMono, font_size, "0000", false) + 12;
    // Room for one character at least, however narrow the request. With width 400 and a character
    // width of 7.5, the gutter is 42, the text gets 338 and the rows hold 45 columns.
    const float text_width = std::max(request.width - 2 * padding - paint->gutter, paint->char_width);
    const auto columns = static_cast<std::size_t>(std::max(1.0f, std::floor(text_width / paint->char_width)));
    paint->rows = wrap_rows(request.commands, columns);
    std::string_view rest = request.commands;
    std::size_t at = 0;
    // Lives outside the loop so that a block comment opened on one line carries into the next.
    bool in_comment = false;
    for (;;) {
        const std::size_t lf = rest.find('\n');
        paint->line_starts.push_back(at);
        paint->runs.push_back(colour_runs(rest.substr(0, lf), "sh", in_comment));
        // Tested after the pushes, so text without a newline, or empty text, still gives one line,
        // matching wrap_rows.
        if (lf == std::string_view::npos) break;
        rest.remove_prefix(lf + 1);
        at += lf + 1;
    }
    paint->palette = quorl::syntax_palette(ctx);
    paint->plain = quorl::resolve_theme_colour(ctx, quorl::theme_marker(5));
    paint->numbers = quorl::resolve_theme_colour(ctx, quorl::theme_marker(7));
    paint->scroll = id ^ scroll_salt;

    quorl::Style frame;
    frame.width = quorl::fill();
    frame.border_width = 1;
    frame.border_colour = quorl::theme_marker(8);
    frame.corner_radius = 8;
    frame.background = quorl::theme_marker(4);
    frame.clip = true;
    quorl::open_node(ctx, frame);
    quorl::Style header;
    header.direction = quorl::Direction::Row;
    header.width = quorl::fill();
    header.padding_x = 10;
    header.padding_y = 6;
    header.gap = 8;
    header.align = quorl::Align::Center;
    quorl::open_node(ctx, header);
    quorl::icon_glyph(ctx, glyph::terminal, 12, quorl::theme_marker(6));
    quorl::LabelOptions title;
    title.size = 12;
    title.style = quorl::kFontMedium;
    quorl::label(ctx, request.shell, title);
    quorl::end_container(ctx);
    const float content = 2 * padding + static_cast<float>(paint->rows.size()) * paint->line_height;
    const float limit = command_view_limit(request.height);
    quorl::ScrollOptions area;
    area.width = quorl::fill();
    // Ten rows make 220 units and fit a limit of 220; an eleventh makes 240, and the area is fixed
    // at the limit and scrolls.
    area.height = content > limit ? quorl::fixed(limit) : quorl::fit();
    quorl::scroll_area(ctx, paint->scroll, area);
    const std::int32_t body = quorl::new_node(ctx, quorl::id_from_label(ctx, "approval-text"));
    quorl::Node& n = quorl::node_at(ctx, body);
    n.width = quorl::fill();
    n.height = quorl::fixed(content);
    // The callback holds its own share of the paint data, which therefore outlives this function.
    quorl::set_paint(ctx, body, [paint](quorl::Ctx& c, std::int32_t index) { paint_commands(c, index, *paint); });
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    ctx.last_interactive_id = id;
}

}  // namespace

// Heights up to 350 give 90, including the default 0; 400 gives 140; 500 and more give 240.
float command_view_limit(float height) { return std::clamp(height - 260, 90.0f, 240.0f); }

std::vector<CommandRow> wrap_rows(std::string_view text, std::size_t columns) {
    // With 0 the test below would match before the first character alone, adding an empty row and
    // then never wrapping.
    columns = std::max<std::size_t>(columns, 1);
    std::vector<CommandRow> rows;
    std::size_t line = 0;
    for (;;) {
        const std::size_t lf = text.find('\n');
        const std::string_view body = text.substr(0, lf);
        std::size_t start = 0, count = 0, i = 0;
        for (; i < body.size(); i += char_length(body, i)) {
            // Checked before the character is counted, so a line of exactly `columns` characters
            // gets no empty row after it.
            if (count == columns) {
                rows.push_back({line, start, i});
                start = i;
                count = 0;
            }
            ++count;
        }
        rows.push_back({line, start, body.size()});
        if (lf == std::string_view::npos) break;
        text.remove_prefix(lf + 1);
        ++line;
    }
    return rows;
}

// Returns runs in order that cover the line without gaps. A 10-byte line with one token at [2,5)
// gives plain [0,2), the token, then plain [5,10). The painter depends on that cover for its x
// positions.
std::vector<ColourRun> colour_runs(std::string_view line, std::string_view language, bool& in_block_comment) {
    std::vector<quorl::Token> tokens(quorl::kMaxLineTokens);
    const std::size_t n = quorl::tokenize_line(line, quorl::language_rules(language), false, in_block_comment, tokens);
    std::vector<ColourRun> runs;
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t start = std::min<std::size_t>(tokens[i].start, line.size());
        const std::size_t end = std::min<std::size_t>(start + tokens[i].length, line.size());
        // A token starting inside one already taken is dropped whole; bytes of it that lie beyond
        // `at` come out plain.
        if (start < at) continue;
        if (start > at) runs.push_back({at, start, 0});
        if (end > start) runs.push_back({start, end, static_cast<std::uint8_t>(tokens[i].kind)});
        at = std::max(at, end);
    }
    // Past the tokens the highlighter keeps, the text is still drawn: plain.
    if (at < line.size()) runs.push_back({at, line.size(), 0});
    return runs;
}

void command_approval_body(quorl::Ctx& ctx, const ApprovalRequest& request) {
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.width = quorl::fill();
    row.gap = 8;
    row.align = quorl::Align::Center;
    quorl::open_node(ctx, row);
    if (request.sample) {
        quorl::BadgeOptions sample;
        sample.tone = quorl::kToneAccent;
        quorl::badge(ctx, "Sample", sample);
    }
    quorl::BadgeOptions local;
    local.tone = quorl::kToneSuccess;
    local.dot = true;
    quorl::badge(ctx, "Local", local);
    quorl::Style text;
    text.width = quorl::fill();
    // The filling box takes the width the badges leave in the row.
    quorl::open_node(ctx, text);
    quorl::LabelOptions reason;
    reason.size = 13;
    reason.colour = quorl::theme_marker(6);
    reason.width = 1;
    reason.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fill);
    quorl::label(ctx, request.reason, reason);
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    command_view(ctx, request);
}

// Leaves `decision` alone in a frame without a choice, so the caller's value stands. Deny shows
// only in `decision`, not in the return value.
bool command_approval_footer(quorl::Ctx& ctx, std::uint8_t& decision) {
    quorl::ButtonOptions deny;
    deny.variant = quorl::kButtonGhost;
    deny.tooltip = "The agent is told not to run them";
    if (quorl::label_button(ctx, "Deny", deny)) decision = 0;
    quorl::ConfirmOptions approve;
    approve.message = "Click again to run";
    approve.icon = glyph::approve;
    approve.variant = quorl::kButtonPrimary;
    const bool approved = quorl::confirm_button(ctx, "Approve and run", approve);
    if (approved) decision = 1;
    return approved;
}

void command_approval_dialog(quorl::Ctx& ctx, std::string_view title, bool& open, quorl::SheetOptions options,
                             const ApprovalRequest& request, std::uint8_t& decision) {
    // The callbacks capture by reference, so they are valid only during this call. The footer's
    // return value is dropped because `decision` already carries the result.
    dialog_shell(
        ctx, title, open, options, ShellBody{}, [&] { command_approval_body(ctx, request); },
        [&] {
            quorl::sheet_actions(ctx);
            command_approval_footer(ctx, decision);
            quorl::end_container(ctx);
        });
}

}  // namespace views
