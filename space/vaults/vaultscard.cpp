/*
 * Draws one card as a column: a tab row on top, and below it the body of the tab whose value is in
 * `selected`. Nothing is kept here between frames: the selection belongs to the caller, and the
 * lists arrive through pointers that may be null, in which case a body shows loading rows.
 * vault_tabs works out labels and icons from the width alone and needs no drawing context; tab_row
 * hands its result to the strip and writes a click back to `selected`. Containers are closed in
 * the function that opened them, except that open_row leaves its row for the caller to close.
 */
#include "space/vaults/vaultscard.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "space/views/gitrows.h"
#include "space/views/pagetext.h"
#include "ui/scroll.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/data.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/overlay.h"

namespace vaults {

using views::group_thousands;
using views::loading_rows;
using views::MediaList;
using views::PathParts;
using views::split_path;
using views::tipped_badge;
using views::VaultList;

namespace {

// These code points lie in Unicode's private use area, so they have a shape only in a font that
// defines them.
constexpr std::string_view kSecretsGlyph = "\xEE\x92\xA3";  // U+E4A3
constexpr std::string_view kLicenseGlyph = "\xEE\x83\x8C";  // U+E0CC
constexpr std::string_view kAssetsGlyph = "\xEE\x83\xB6";   // U+E0F6
constexpr std::string_view kEnvGlyph = "\xEE\x84\x8B";      // U+E10B
constexpr std::string_view kVideoGlyph = "\xEE\x86\xA5";    // U+E1A5
constexpr std::string_view kSoundGlyph = "\xEE\x95\x9A";    // U+E55A
constexpr std::string_view kFontGlyph = "\xEE\x86\x98";     // U+E198

constexpr float kTabRowHeight = 44;
constexpr float kThemeRowMetric = 36;
constexpr float kRowHeight = 28;
// Card widths at which the strip changes: from 230 on every tab shows its word, from 290 on its
// icon as well.
constexpr float kWordsFrom = 230;
constexpr float kIconsFrom = 290;
// Only worded into the note under a cut-off list; it limits nothing here. It repeats the value of
// VaultScan::max_files, so a change there has to be made here too.
constexpr std::size_t kWalkLimit = 300;

struct TabName {
    std::string_view word;
    std::string_view id;
    std::int32_t value;
};
// The order is shared: kTabGlyphs, the result of vault_tabs and the strip's positions are all
// matched to this array by index. Each id has to begin with "##", because vault_tabs recognises a
// hidden word by that prefix.
constexpr std::array<TabName, 3> kTabs = {
    {{"Secrets", "##secrets", kSecretsTab}, {"License", "##license", kLicenseTab}, {"Assets", "##assets", kAssetsTab}}};
constexpr std::array<std::string_view, 3> kTabGlyphs = {kSecretsGlyph, kLicenseGlyph, kAssetsGlyph};

quorl::Colour palette(std::uint8_t entry) { return quorl::theme_marker(entry); }

// Leaves the row open so that the caller can fill it; every call needs its own end_container.
void open_row(quorl::Ctx& ctx, float min_height) {
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.align = quorl::Align::Center;
    row.width = quorl::fill();
    row.min_height = min_height;
    row.height = quorl::fixed(min_height);
    row.gap = 8;
    quorl::row(ctx, row);
}

// Sets only a minimum height, where open_row also fixes it, and closes its row itself. An empty
// glyph leaves the icon out.
void note_line(quorl::Ctx& ctx, std::string_view glyph, std::string_view text) {
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.align = quorl::Align::Center;
    row.width = quorl::fill();
    row.min_height = kRowHeight;
    row.gap = 8;
    quorl::row(ctx, row);
    if (!glyph.empty()) quorl::icon_glyph(ctx, glyph, 13, palette(7));
    quorl::label(ctx, text, {.width = 1, .width_kind = 1, .size = 12, .colour = palette(7)});
    quorl::end_container(ctx);
}

// A file's icon, name and folder on one row.
void path_row(quorl::Ctx& ctx, std::string_view glyph, quorl::Colour glyph_colour, std::string_view path) {
    const PathParts parts = split_path(path);
    open_row(ctx, kRowHeight);
    quorl::icon_glyph(ctx, glyph, 13, glyph_colour);
    quorl::label(ctx, parts.name, {.size = 13});
    // Only the folder is marked to truncate, so in a narrow card it is the folder and not the file
    // name that gives way.
    quorl::label(ctx, parts.folder, {.width = 1, .width_kind = 1, .size = 12, .colour = palette(7), .truncate = true});
    quorl::end_container(ctx);
}

std::string_view media_glyph(std::string_view path, const std::function<MediaKind(std::string_view)>& kind_of) {
    // The function is tested first because calling an empty std::function throws.
    switch (kind_of ? kind_of(path) : MediaKind::Picture) {
        case MediaKind::Video: return kVideoGlyph;
        case MediaKind::Sound: return kSoundGlyph;
        case MediaKind::Font: return kFontGlyph;
        case MediaKind::Picture: break;
    }
    return kAssetsGlyph;
}

// The strip works with positions and the page with tab values, so the selection is translated on
// the way in and again on the way out.
void tab_row(quorl::Ctx& ctx, float card_width, std::int32_t& selected, std::uint64_t license_problems) {
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.align = quorl::Align::Center;
    row.width = quorl::fill();
    row.height = quorl::fixed(kTabRowHeight);
    // Half of what the row has over the theme's metric: (44 - 36) / 2 = 4 above and below. The max
    // keeps the padding from going negative if the metric is raised past the row height.
    row.padding_y = std::max(0.0f, (kTabRowHeight - kThemeRowMetric) / 2);
    row.padding_x = 8;
    quorl::row(ctx, row);
    // Has to live until tab_strip has run, since `labels` holds views into these strings.
    const std::vector<VaultTab> tabs = vault_tabs(card_width, selected, license_problems);
    std::array<std::string_view, kTabs.size()> labels;
    std::array<std::string_view, kTabs.size()> icons;
    std::int32_t strip = 0;
    for (std::size_t i = 0; i < kTabs.size(); ++i) {
        labels[i] = tabs[i].label;
        icons[i] = tabs[i].icon ? kTabGlyphs[i] : std::string_view();
        if (tabs[i].value == selected) strip = std::int32_t(i);
    }
    quorl::TabStripOptions options;
    options.icons = icons;
    // The position is checked against the table before it is used as an index; one outside it
    // leaves `selected` as it was.
    if (quorl::tab_strip(ctx, "vaults-tabs", labels, strip, options) && strip >= 0 &&
        strip < std::int32_t(kTabs.size()))
        selected = kTabs[std::size_t(strip)].value;
    quorl::end_container(ctx);
    quorl::Style rule;
    rule.width = quorl::fill();
    rule.height = quorl::fixed(1);
    rule.background = palette(9);
    quorl::open_node(ctx, rule);
    quorl::end_container(ctx);
}

void secrets_tab(quorl::Ctx& ctx, const std::optional<VaultList>* vault, quorl::Colour background) {
    quorl::ScrollAreaOptions scroll;
    scroll.id_label = "local-vaults";
    scroll.width = 1;
    scroll.width_kind = 1;
    scroll.padding = 8;
    scroll.gap = 8;
    scroll.edge_colour = background;
    quorl::scroll_area(ctx, scroll);
    // Two levels can be missing, the pointer and the value in the optional; both count as still
    // loading. The accesses to the list further down rely on this test.
    const bool present = vault && vault->has_value();
    open_row(ctx, kRowHeight);
    quorl::label(ctx, ".env files", {.style = quorl::kFontMedium, .size = 12, .colour = palette(6)});
    if (present)
        quorl::label(ctx, group_thousands((*vault)->env_paths.size()), {.size = 12, .colour = palette(7)});
    quorl::fill_spacer(ctx);
    tipped_badge(ctx, "vault-view-only", "View only", 0,
                 "Names only: tessaloo never opens these files, so no secret is read");
    quorl::end_container(ctx);
    if (!present) {
        loading_rows(ctx);
    } else if ((*vault)->env_paths.empty()) {
        note_line(ctx, kEnvGlyph, "No .env files");
    } else {
        for (std::size_t i = 0; i < (*vault)->env_paths.size(); ++i) {
            // The row's position sets its id apart, so rows that draw the same widgets do not
            // share one.
            quorl::push_id(ctx, std::uint32_t(i));
            path_row(ctx, kEnvGlyph, palette(16), (*vault)->env_paths[i]);
            quorl::pop_id(ctx);
        }
    }
    // Stands outside the branches above, so it can also follow "No .env files": a walk that
    // stopped early may not have reached one.
    if (present && (*vault)->truncated)
        quorl::label(ctx, "Only the first " + std::to_string(kWalkLimit) + " files were read.",
                     {.width = 1, .width_kind = 1, .size = 12, .colour = palette(7)});
    quorl::end_container(ctx);
}

void assets_tab(quorl::Ctx& ctx, const MediaList* media, const std::function<MediaKind(std::string_view)>& kind_of) {
    quorl::Style body;
    body.width = quorl::fill();
    body.height = quorl::fill();
    body.padding = 8;
    quorl::column(ctx, body);
    const bool loaded = media && media->loaded;
    open_row(ctx, kRowHeight);
    quorl::label(ctx, "Media", {.style = quorl::kFontMedium, .size = 12, .colour = palette(6)});
    if (loaded) {
        quorl::label(ctx, group_thousands(media->total), {.size = 12, .colour = palette(7)});
        quorl::fill_spacer(ctx);
        // The header gives the full total, while the list may hold fewer paths. With 900 found and
        // 500 listed it reads 900, then "first 500 listed".
        if (media->paths.size() < media->total)
            quorl::label(ctx, "first " + group_thousands(media->paths.size()) + " listed",
                         {.size = 12, .colour = palette(7)});
    } else {
        quorl::fill_spacer(ctx);
    }
    quorl::end_container(ctx);
    if (!loaded) {
        loading_rows(ctx);
    } else if (media->paths.empty()) {
        note_line(ctx, kAssetsGlyph, "No pictures, video, sound or fonts");
    } else {
        // Only the rows from `first` up to but not including `last` are built, which keeps a long
        // list cheap. The list is told kRowHeight and path_row fixes its rows to the same height;
        // if the two differed, rows would no longer sit where the list expects them.
        const quorl::VisibleRange range =
            quorl::virtual_list(ctx, "vault-assets", std::int32_t(media->paths.size()), kRowHeight, 0, 0);
        for (std::uint32_t i = range.first; i < range.last; ++i) {
            // The index in the whole list, not in the visible range, so a row keeps its id while
            // the list scrolls.
            quorl::push_id(ctx, i);
            path_row(ctx, media_glyph(media->paths[i], kind_of), palette(7), media->paths[i]);
            quorl::pop_id(ctx);
        }
        quorl::end_virtual_list(ctx);
    }
    quorl::end_container(ctx);
}

void license_tab(quorl::Ctx& ctx, const std::function<void(quorl::Ctx&)>& body, quorl::Colour background) {
    quorl::ScrollAreaOptions scroll;
    scroll.id_label = "vault-license";
    scroll.width = 1;
    scroll.width_kind = 1;
    scroll.padding = 8;
    scroll.gap = 8;
    scroll.edge_colour = background;
    quorl::scroll_area(ctx, scroll);
    // The body is drawn inside the open scroll area and has to close whatever it opens, or the
    // end_container below would close the wrong container.
    if (body) body(ctx);
    else loading_rows(ctx);
    quorl::end_container(ctx);
}

}  // namespace

// Returns one entry per tab in table order. At 300 each tab has word and icon, at 250 the word
// alone, and at 200 the icon, with the word kept for the shown tab only. A width of 0 or less
// gives words without icons.
std::vector<VaultTab> vault_tabs(float card_width, std::int32_t selected, std::uint64_t license_problems) {
    // Brings an outside value into range, so 7 counts as 2 and a narrow card still has one tab
    // with its word.
    const std::int32_t shown = std::clamp(selected, 0, 2);
    std::vector<VaultTab> tabs;
    for (const TabName& tab : kTabs) {
        VaultTab t;
        t.value = tab.value;
        if (card_width <= 0 || card_width >= kIconsFrom) {
            t.label = tab.word;
            t.icon = card_width > 0;
        } else if (card_width >= kWordsFrom) {
            t.label = tab.word;
        } else {
            t.icon = true;
            t.label = tab.value == shown ? tab.word : tab.id;
        }
        // No problems add nothing to the label. With 3 of them the tab reads "License 3", and
        // where its word is hidden the label becomes "3##license".
        if (tab.value == kLicenseTab && license_problems > 0) {
            const std::string count = std::to_string(license_problems);
            // A hidden word keeps its id, so a narrow card still shows the count.
            t.label = t.label.starts_with("##") ? count + t.label : t.label + " " + count;
        }
        tabs.push_back(std::move(t));
    }
    return tabs;
}

void vaults_card(quorl::Ctx& ctx, float card_width, std::int32_t& selected, const VaultCardData& data,
                 quorl::Colour background) {
    quorl::Style card;
    card.label = "local-vaults-card";
    card.width = quorl::fill();
    card.height = quorl::fill();
    card.background = background;
    quorl::column(ctx, card);
    // Runs before the body is chosen, because a click changes `selected` in here; in the other
    // order the old tab's body would be drawn for one more frame.
    tab_row(ctx, card_width, selected, data.license_problems);
    if (selected == kAssetsTab)
        assets_tab(ctx, data.media, data.media_kind);
    else if (selected == kLicenseTab)
        license_tab(ctx, data.license_tab, background);
    else
        secrets_tab(ctx, data.vault, background);
    quorl::end_container(ctx);
}

}  // namespace vaults
