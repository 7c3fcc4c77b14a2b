#include "space/views/resources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "ui/scroll.h"
#include "ui/widgets/button.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/widget_kit.h"

namespace views {

namespace {

constexpr std::string_view kProcessesGlyph = "\xEE\x81\xAF";  // U+E06F
constexpr std::string_view kCpuGlyph = "\xEE\x82\xA9";        // U+E0A9
constexpr std::string_view kMemoryGlyph = "\xEE\x94\xA9";     // U+E529
constexpr float kHeaderHeight = 44;
constexpr float kThemeRowMetric = 36;
constexpr double kBytesPerMegabyte = 1048576;
constexpr double kMegabytesPerGigabyte = 1024;
constexpr float kDangerFrom = 0.9f, kWarningFrom = 0.75f;

quorl::Colour palette(std::uint8_t entry) { return quorl::theme_marker(entry); }

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

void rule(quorl::Ctx& ctx) {
    quorl::Style line;
    line.width = quorl::fill();
    line.height = quorl::fixed(1);
    line.background = palette(9);
    quorl::open_node(ctx, line);
    quorl::end_container(ctx);
}

void meter(quorl::Ctx& ctx, std::string_view glyph, std::string_view label, const std::string& value,
           float fraction) {
    quorl::Style column;
    column.width = quorl::fill();
    column.gap = 6;
    column.padding_x = 16;
    quorl::column(ctx, column);
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.align = quorl::Align::Center;
    row.width = quorl::fill();
    row.gap = 6;
    quorl::row(ctx, row);
    quorl::icon_glyph(ctx, glyph, 13, palette(7));
    quorl::label(ctx, label, {.style = quorl::kFontMedium, .size = 12, .colour = palette(6)});
    quorl::fill_spacer(ctx);
    // A narrow card cuts the value (with its whole text on hover), never wraps it.
    quorl::label(ctx, value, {.size = 12, .truncate = true, .tabular = true});
    quorl::end_container(ctx);
    quorl::ProgressOptions bar;
    bar.width = 1;
    bar.width_kind = 1;
    bar.height = 6;
    bar.tone = meter_tone(fraction);
    quorl::progress_bar(ctx, std::clamp(fraction, 0.0f, 1.0f), bar);
    quorl::end_container(ctx);
}

}  // namespace

std::string share_text(float percent) {
    return percent < 10 ? fixed(percent, 1) + "%" : fixed(percent, 0) + "%";
}

std::string cpu_value_text(bool known, float percent) {
    return known ? share_text(percent) + " of all CPU" : "\xE2\x80\xA6";
}

std::string memory_amount(std::uint64_t bytes) {
    const double megabytes = double(bytes) / kBytesPerMegabyte;
    // A value that rounds up to 1,000 MB is written in gigabytes.
    if (std::llround(megabytes) < 1000) return std::to_string(std::llround(megabytes)) + " MB";
    return fixed(megabytes / kMegabytesPerGigabyte, 1) + " GB";
}

std::string memory_value_text(std::uint64_t used, std::uint64_t total) {
    if (total == 0) return "\xE2\x80\xA6";
    return memory_amount(used) + " of " + memory_amount(total);
}

std::uint8_t meter_tone(float fraction) {
    if (fraction >= kDangerFrom) return quorl::kToneDanger;
    if (fraction >= kWarningFrom) return quorl::kToneWarning;
    return quorl::kToneNeutral;
}

ResourcesAsk resources_card(quorl::Ctx& ctx, const ResourcesInputs& in) {
    ResourcesAsk asked;
    quorl::ScrollAreaOptions scroll;
    scroll.id_label = "res";
    scroll.width = 1;
    scroll.width_kind = 1;
    scroll.gap = 8;
    scroll.edge_colour = in.background;
    quorl::scroll_area(ctx, scroll);

    quorl::Style header;
    header.direction = quorl::Direction::Row;
    header.align = quorl::Align::Center;
    header.width = quorl::fill();
    header.height = quorl::fixed(kHeaderHeight);
    header.padding_y = std::max(0.0f, (kHeaderHeight - kThemeRowMetric) / 2);
    header.padding_x = 16;
    header.gap = 6;
    quorl::row(ctx, header);
    quorl::label(ctx, "Resources", {.style = quorl::kFontMedium, .size = 13});
    quorl::fill_spacer(ctx);
    if (in.processes > 0) {
        // Small buttons: the count and Stack fit beside the title in a column
        // of the default window's width.
        quorl::ButtonOptions button;
        button.size = quorl::kSizeSmall;
        button.icon = kProcessesGlyph;
        button.tooltip = "See every process tessaloo runs, with its CPU and memory";
        const std::string text = in.processes == 1 ? std::string("1 process")
                                                   : std::to_string(in.processes) + " processes";
        if (quorl::label_button(ctx, text, button)) {
            asked.processes = true;
            ctx.repaint_requested = true;
        }
    }
    if (in.stack_button) {
        // Named, at the row's end: the process count that the first sample
        // adds comes in to its left and does not move it.
        quorl::ButtonOptions button;
        button.size = quorl::kSizeSmall;
        button.variant = quorl::kButtonGhost;
        button.tooltip = "What each app is and what it is built on, what it needs installed; correct its platform there";
        if (quorl::label_button(ctx, "Stack", button)) {
            asked.stack = true;
            ctx.repaint_requested = true;
        }
    }
    quorl::end_container(ctx);
    rule(ctx);

    quorl::spacer(ctx, 4);
    meter(ctx, kCpuGlyph, "CPU", cpu_value_text(in.cpu_known, in.cpu_share), in.cpu_known ? in.cpu_share / 100 : 0);
    quorl::spacer(ctx, 12);
    const float memory = in.memory_total > 0 ? float(double(in.memory_used) / double(in.memory_total)) : 0;
    meter(ctx, kMemoryGlyph, "Memory", memory_value_text(in.memory_used, in.memory_total), memory);
    quorl::spacer(ctx, 4);
    quorl::end_container(ctx);
    return asked;
}

}  // namespace views
