/*
 * Draws the Stack card in immediate mode and gathers the user's clicks into one StackAsk, which
 * the caller acts on; no project state is changed here. stack_card wraps stack_view in a sheet
 * with a scroll area, and stack_view draws placeholders, an empty state or one app_card per app.
 * Containers nest by call order, so a row, column or scroll area opened here needs its own
 * end_container before the enclosing one is closed.
 */
#include "space/scan/stackview.h"

#include <algorithm>
#include <map>

#include "core/text.h"
#include "space/scan/platformchooser.h"
#include "space/scan/stackline.h"
#include "space/scan/tables.h"
#include "space/scan/tool.h"
#include "space/views/pagetext.h"
#include "ui/scroll.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/card.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/sheet.h"
#include "ui/widgets/widget_kit.h"

namespace scan {

using views::group_thousands;

namespace {

constexpr std::string_view kUnknownGlyph = "\xEE\x94\xA9";  // U+E529
constexpr std::string_view kPackageGlyph = "\xEE\x84\xA9";  // U+E129
// Indexed by platform_index, as kSentences is, so both arrays must keep the order and the length
// of kPlatformOptions.
constexpr std::string_view kPlatformGlyphs[] = {
    "\xEE\x83\xA8",  // U+E0E8 web
    "\xEE\x85\x93",  // U+E153 api
    "\xEE\x84\xB3",  // U+E133 mobile
    "\xEE\x84\x9D",  // U+E11D desktop
};
// Each starts with a lower-case ASCII letter, which platform_sentence relies on when it makes the
// capital.
constexpr std::string_view kSentences[] = {"people use it in a browser", "other apps talk to it",
                                           "people install it on a phone", "people install it on a computer"};
constexpr float kCardWidth = 600;

quorl::Colour palette(std::uint8_t entry) { return quorl::theme_marker(entry); }

// Gives the position in kPlatformOptions, which picks the glyph and the sentence too. No platform,
// or one that is not among the options, gives none, and callers then fall back to the unknown
// glyph or wording.
std::optional<std::size_t> platform_index(std::optional<scan::Platform> platform) {
    for (std::size_t i = 0; i < std::size(kPlatformOptions); ++i)
        if (platform && kPlatformOptions[i] == *platform) return i;
    return std::nullopt;
}

quorl::Style row_style(float gap) {
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.align = quorl::Align::Center;
    row.width = quorl::fill();
    row.gap = gap;
    return row;
}

void muted_text(quorl::Ctx& ctx, std::string_view text) { quorl::text(ctx, text, 0, 12, palette(7), true); }

// Draws one app from top to bottom: heading, platform chooser, stack line, tool rows, install
// hint, a note on a corrected platform, and library tags. Sections without data are skipped whole,
// container included, so that no gap is left for them.
void app_card(quorl::Ctx& ctx, const scan::App& app, const StackData& data, StackAsk& ask) {
    quorl::Style box;
    box.width = quorl::fill();
    box.padding = 14;
    box.gap = 8;
    box.corner_radius = 10;
    box.border_width = 1;
    box.border_colour = palette(8);
    box.background = palette(2);
    quorl::column(ctx, box);

    const std::optional<scan::Platform> chosen = chosen_platform(data.choices, app);
    quorl::Style header = row_style(10);
    quorl::row(ctx, header);
    const std::optional<std::size_t> index = platform_index(chosen);
    quorl::icon_glyph(ctx, index ? kPlatformGlyphs[*index] : kUnknownGlyph, 16, palette(6));
    quorl::Style names;
    names.width = quorl::fill();
    names.gap = 2;
    quorl::column(ctx, names);
    quorl::label(ctx, app_title(app), {.style = quorl::kFontMedium, .size = 13});
    quorl::label(ctx, platform_sentence(chosen), {.size = 12, .colour = palette(7)});
    quorl::end_container(ctx);
    quorl::end_container(ctx);

    // All the cards share one ask, so it is written only on a pick; assigning every time would let
    // a later card wipe out what was picked in an earlier one.
    if (std::optional<scan::Platform> picked = platform_chooser(ctx, data.choices, app))
        ask.platform = scan::PlatformChoice{app.dir, *picked};

    quorl::text(ctx, app.framework ? scan::app_stack_line(app) : std::string("No framework found in its manifests"), 0, 13,
                palette(6), true);

    if (!app.wants.empty()) {
        // The tool rows, then for each problem its notice and the button that
        // shows its command whole and runs it on a second click.
        quorl::Style column;
        column.width = quorl::fill();
        column.gap = 8;
        quorl::column(ctx, column);
        // The probe pointer is read without a test, so the caller must set it as soon as any app
        // has wants. As above, ask.run is written only when a button was really clicked, to keep
        // another card's answer.
        if (auto run = scan::runtime_problems_card(ctx, app.wants, *data.probe, data.commands_allowed))
            ask.run = std::move(run);
        quorl::end_container(ctx);
    }

    if (app.install) {
        // What the app needs before it runs: its packages are not installed.
        quorl::row(ctx, row_style(6));
        quorl::icon_glyph(ctx, "\xEE\x86\x93", 13, palette(16));  // U+E193
        quorl::label(ctx, app.install->why, {.style = quorl::kFontMedium, .size = 12});
        quorl::label(ctx, "\xE2\x86\x92", {.size = 12, .colour = palette(7)});
        quorl::label(ctx, app.install->cmd, {.style = quorl::kFontMono, .size = 12});
        // The folder is named only when it is not the one in the card's heading: a command for
        // "web" in the card of "web" adds nothing, while one for "tools" adds "in tools/".
        if (!app.install->dir.empty() && app.install->dir != app.dir)
            quorl::label(ctx, "in " + app.install->dir + "/", {.size = 12, .colour = palette(7)});
        quorl::end_container(ctx);
    }

    // Shown only when the scan had an opinion and the shown platform differs from it. A platform
    // picked where the scan found Unknown, or one equal to the finding, needs no note.
    if (chosen && app.platform != scan::Platform::Unknown && *chosen != app.platform) {
        const std::optional<std::size_t> scanned = platform_index(app.platform);
        muted_text(ctx,
                   "You set this. The scan found " + core::ascii_lower(platform_text(kPlatformOptions[*scanned])) + ".");
    }

    if (!app.libs.empty()) {
        quorl::Style tags = row_style(6);
        tags.wrap = true;
        quorl::row(ctx, tags);
        for (std::size_t i = 0; i < app.libs.size(); ++i) {
            // The index keeps the tags apart even when two of them carry the same text.
            quorl::push_id(ctx, std::uint32_t(i));
            quorl::badge(ctx, std::string(scan::library_role_word(app.libs[i].role)) + " \xC2\xB7 " + app.libs[i].name);
            quorl::pop_id(ctx);
        }
        quorl::end_container(ctx);
    }
    quorl::end_container(ctx);
}

}  // namespace

std::string app_title(const scan::App& app) { return app.dir.empty() ? std::string("The project") : app.dir; }

std::string platform_sentence(std::optional<scan::Platform> platform) {
    const std::optional<std::size_t> index = platform_index(platform);
    if (!index) return "The scan could not tell what it is: pick it";
    std::string sentence(kSentences[*index]);
    // Shifts the first letter from lower to upper case by its ASCII distance: 'p' is 112, and 112
    // - 97 + 65 gives 80, which is 'P'.
    sentence[0] = char(sentence[0] - 'a' + 'A');
    return sentence;
}

StackAsk stack_view(quorl::Ctx& ctx, const StackData& data) {
    StackAsk ask;
    quorl::Style column;
    column.width = quorl::fill();
    column.gap = 12;
    quorl::column(ctx, column);
    // Both a null pointer and an empty optional mean that no scan has been read yet, which is not
    // the same as a scan that found no apps.
    if (!data.scan || !data.scan->has_value()) {
        for (std::uint32_t i = 0; i < 3; ++i) quorl::skeleton(ctx, 1, 1, 22);
    } else if ((*data.scan)->apps.empty()) {
        quorl::EmptyStateOptions empty;
        empty.icon = kUnknownGlyph;
        empty.description =
            "No manifest (package.json, pyproject.toml, Cargo.toml and the like) is here yet. Say what you are "
            "making, and the agents will build for it.";
        quorl::empty_state(ctx, "Nothing to read yet", empty);
        quorl::row(ctx, row_style(8));
        // A default App has an empty folder, which stands for the project root; the pick is
        // therefore stored under the empty folder name, where an app found at the root later would
        // look for it.
        const scan::App whole_project{};
        if (std::optional<scan::Platform> picked = platform_chooser(ctx, data.choices, whole_project))
            ask.platform = scan::PlatformChoice{"", *picked};
        quorl::end_container(ctx);
    } else {
        const std::vector<scan::App>& apps = (*data.scan)->apps;
        for (std::size_t i = 0; i < apps.size(); ++i) {
            // Scopes the ids by app. The cards repeat the same chooser, and the problem notices
            // count from 100 in each of them, so without this the widgets of two apps would share
            // ids.
            quorl::push_id(ctx, std::uint32_t(i));
            app_card(ctx, apps[i], data, ask);
            quorl::pop_id(ctx);
        }
    }
    quorl::end_container(ctx);
    return ask;
}

std::string stack_subtitle(const std::optional<scan::ScanResult>* scan) {
    if (!scan || !scan->has_value()) return "Reading the project's manifests\xE2\x80\xA6";
    const std::size_t apps = (*scan)->apps.size();
    // None and one share the singular wording; from two on the count is named, as in "2 apps in
    // one project, each in its own folder."
    if (apps < 2) return "What the app is, and what it is built on, read from its manifests.";
    return std::to_string(apps) + " apps in one project, each in its own folder.";
}

StackAsk stack_card(quorl::Ctx& ctx, const StackData& data, bool& open) {
    StackAsk ask;
    const std::string subtitle = stack_subtitle(data.scan);
    quorl::SheetOptions options;
    options.width = kCardWidth;
    options.description = subtitle;
    // When the sheet is not drawn nothing has been opened, so nothing may be closed either, and
    // the untouched ask says that the user asked for nothing.
    if (!quorl::sheet(ctx, "Stack", open, options)) return ask;
    quorl::ScrollAreaOptions scroll;
    scroll.id_label = "stack-body";
    scroll.width = 1;
    scroll.width_kind = 1;
    scroll.height = 480;
    scroll.height_kind = 2;
    quorl::scroll_area(ctx, scroll);
    // Replaces the whole ask, so the footer's button must be read after it or its click would be
    // lost.
    ask = stack_view(ctx, data);
    // Closes the scroll area before the footer, which keeps the Dependencies button in view while
    // the apps scroll.
    quorl::end_container(ctx);
    quorl::Style footer = row_style(8);
    quorl::row(ctx, footer);
    quorl::fill_spacer(ctx);
    quorl::ButtonOptions list;
    list.tooltip = "Every package the manifests declare, its newest version and its known issues";
    ask.dependencies = quorl::button(ctx, "Dependencies", kPackageGlyph, list);
    quorl::end_container(ctx);
    quorl::end_sheet(ctx);
    return ask;
}

// Counts labels, not distinct packages: npm, X, npm gives "3 declared: 2 npm · 1 X". The total is
// the length of the input and so equals the sum of the groups.
std::string declared_summary(std::span<const std::string> labels) {
    std::map<std::string, std::uint64_t> counts;
    for (const std::string& label : labels) ++counts[label];
    std::vector<std::pair<std::string, std::uint64_t>> groups(counts.begin(), counts.end());
    // The map holds them in byte order; a stable sort by count keeps it for ties.
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string joined;
    for (const auto& [label, count] : groups) {
        if (!joined.empty()) joined += " \xC2\xB7 ";
        joined += group_thousands(count) + " " + label;
    }
    return group_thousands(labels.size()) + " declared: " + joined;
}

}  // namespace scan
