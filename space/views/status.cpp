#include "space/views/status.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "space/views/agents.h"
#include "space/views/glyphs.h"
#include "space/views/space.h"
#include "ui/quorl.h"
#include "ui/widgets/button.h"
#include "ui/widgets/chrome.h"
#include "ui/widgets/confirm.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/sharebar.h"

namespace views {

namespace {

constexpr std::size_t bar_languages = 6;
constexpr float strip_visible = 2;  // terminals the strip shows at once

quorl::LabelOptions small_text(std::uint8_t colour) {
    quorl::LabelOptions o;
    o.size = 12;
    o.colour = quorl::theme_marker(colour);
    return o;
}

}  // namespace

std::uint64_t strip_position(float value, std::uint64_t count) {
    const std::uint64_t last = count >= 2 ? count - 2 : 0;
    const float rounded = std::round(value);
    if (!(rounded > 0)) return 0;
    return std::min<std::uint64_t>(static_cast<std::uint64_t>(rounded), last);
}

std::string waiting_tooltip(std::string_view agent) {
    return std::string(agent.empty() ? std::string_view("An agent") : agent) + " is waiting off screen: show it";
}

std::string grouped(std::uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string counts_text(std::uint64_t files, std::uint64_t folders) {
    return grouped(files) + (files == 1 ? " file" : " files") + " \xC2\xB7 " + grouped(folders) +
           (folders == 1 ? " folder" : " folders");
}

std::vector<LanguageShare> language_shares(const std::vector<LanguageEntry>& languages) {
    double total = 0;
    for (const LanguageEntry& l : languages) total += static_cast<double>(l.bytes);
    std::vector<LanguageShare> out;
    for (const LanguageEntry& l : languages)
        out.push_back({l.name, total > 0 ? static_cast<float>(static_cast<double>(l.bytes) * 100 / total) : 0.0f, l.colour});
    return out;
}

std::vector<LanguageShare> bar_items(const std::vector<LanguageShare>& shares) {
    std::vector<LanguageShare> out(shares.begin(), shares.begin() + std::min(shares.size(), bar_languages));
    if (shares.size() > bar_languages) {
        float rest = 0;
        for (std::size_t i = bar_languages; i < shares.size(); ++i) rest += shares[i].share;
        if (rest > 0) out.push_back({"Other", rest, 0, true});
    }
    return out;
}

std::string share_label(float share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", static_cast<double>(share));
    return text;
}

std::string shares_tooltip(const std::vector<LanguageShare>& shares) {
    std::string out;
    for (const LanguageShare& s : shares) {
        if (!out.empty()) out += " \xC2\xB7 ";
        out += s.name + " " + share_label(s.share);
    }
    return out;
}

void strip_band(quorl::Ctx& ctx, const StripModel& strip, float scale, std::vector<OverlayAction>& actions,
                std::vector<HitRegion>& hits) {
    quorl::Style row;
    row.label = "strip-band";
    row.direction = quorl::Direction::Row;
    row.width = quorl::fixed(static_cast<float>(strip.band.w) / scale);
    row.height = quorl::fixed(static_cast<float>(strip.band.h) / scale);
    row.padding_override[0] = 0.0f;
    row.padding_override[1] = 2.0f;
    row.padding_override[2] = 0.0f;
    row.padding_override[3] = 4.0f;
    row.gap = 10;
    row.align = quorl::Align::Center;
    row.clip = true;
    const std::uint32_t id = quorl::open_node(ctx, row);
    float value = static_cast<float>(strip.first);
    quorl::ScrollbarOptions bar;
    bar.horizontal = true;
    bar.length_kind = quorl::SizeKind::Fill;
    bar.length = 1;
    if (quorl::scrollbar(ctx, "strip-bar", value, static_cast<float>(strip.count), strip_visible, bar)) {
        const std::uint64_t position = strip_position(value, strip.count);
        if (position != strip.first) actions.push_back(act::ScrollStrip{position});
    }
    if (strip.state == 1) {
        quorl::ButtonOptions show;
        const std::string tooltip = waiting_tooltip(strip.waiting_agent);
        show.tooltip = tooltip;
        show.text_colour = quorl::theme_marker(16);
        if (quorl::icon_button(ctx, glyph::waiting, show)) actions.push_back(act::ShowWaiting{strip.waiting});
    }
    quorl::label(ctx, strip.label, small_text(7));
    quorl::end_container(ctx);
    hits.push_back({id, strip.band});
}

void languages_summary(quorl::Ctx& ctx, const LanguageSummary& summary) {
    quorl::icon_glyph(ctx, glyph::folder, 12, quorl::theme_marker(7));
    if (!summary.read) {
        quorl::label(ctx, "Reading files\xE2\x80\xA6", small_text(7));
        return;
    }
    quorl::label(ctx, counts_text(summary.files, summary.folders), small_text(6));
    if (summary.languages.empty()) {
        quorl::label(ctx, "No code yet", small_text(7));
        return;
    }
    const std::vector<LanguageShare> shares = language_shares(summary.languages);
    const std::vector<LanguageShare> items = bar_items(shares);
    std::vector<quorl::ShareItem> bar;
    for (const LanguageShare& s : items)
        bar.push_back({s.name, s.share, s.other ? quorl::theme_marker(10) : quorl::hex(s.colour)});
    quorl::Style column;
    column.label = "languages-box";
    column.width = quorl::fixed(96);
    const std::uint32_t box = quorl::open_node(ctx, column);
    quorl::ShareBarOptions options;
    options.bar_height = 6;
    options.hide_legend = true;
    options.pattern = "%.1f%%";
    quorl::share_bar(ctx, "languages", bar, options);
    quorl::end_container(ctx);
    quorl::tooltip_for(ctx, box, shares_tooltip(shares));
    const LanguageShare& first = shares.front();
    quorl::Style dot;
    dot.label = "lang-dot";
    dot.width = quorl::fixed(8);
    dot.height = quorl::fixed(8);
    dot.corner_radius = 4;
    dot.background = quorl::hex(first.colour);
    quorl::open_node(ctx, dot);
    quorl::end_container(ctx);
    quorl::LabelOptions name = small_text(5);
    name.style = quorl::kFontMedium;
    quorl::label(ctx, first.name, name);
    quorl::label(ctx, share_label(first.share), small_text(7));
}

void place_status_row(quorl::Ctx& ctx, const StatusModel& status, float scale, std::vector<OverlayAction>& actions,
                      std::vector<HitRegion>& hits) {
    place_at(ctx, status.row, scale);
    quorl::Style node;
    node.label = "status";
    node.direction = quorl::Direction::Stack;
    node.width = quorl::fixed(static_cast<float>(status.row.w) / scale);
    node.height = quorl::fixed(static_cast<float>(status.row.h) / scale);
    const std::uint32_t id = quorl::open_node(ctx, node);
    quorl::status_bar(ctx, "space-status", {});
    if (status.progress) {
        quorl::StatusProgressOptions progress;
        progress.label = status.progress->label;
        quorl::status_progress(ctx, static_cast<float>(std::min<std::uint8_t>(status.progress->percent, 100)) / 100, progress);
    }
    quorl::status_spacer(ctx);
    if (status.item) {
        quorl::StatusItemOptions item;
        item.icon = glyph::terminal;
        quorl::status_text(ctx, *status.item, item);
    }
    if (status.languages) {
        quorl::Style row;
        row.direction = quorl::Direction::Row;
        row.gap = 8;
        row.align = quorl::Align::Center;
        quorl::open_node(ctx, row);
        languages_summary(ctx, *status.languages);
        quorl::end_container(ctx);
    }
    quorl::pop_id(ctx);
    quorl::end_container(ctx);  // the status bar
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    hits.push_back({id, status.row});
    if (!status.server_box) return;
    const float s = scale > 0 ? scale : 1.0f;
    const core::Rect inset{status.server.x + 1, status.server.y + 1, std::max(status.server.w - 2, 0),
                           std::max(status.server.h - 2, 0)};
    place_at(ctx, inset, s);
    quorl::Style server;
    server.label = "server";
    server.direction = quorl::Direction::Stack;
    server.width = quorl::fixed(static_cast<float>(inset.w) / s);
    server.height = quorl::fixed(static_cast<float>(inset.h) / s);
    const std::uint32_t server_id = quorl::open_node(ctx, server);
    bool back_to_local = false;
    server_box(ctx, inset, 12 - 1 / s, s, status.environment, back_to_local);
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    hits.push_back({server_id, inset});
    if (back_to_local) actions.push_back(act::SetEnvironment{act::Environment::Local});
}

}  // namespace views
