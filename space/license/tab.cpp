/*
 * Draws the licence tab from a finished report and makes the texts it shows. From top to bottom
 * license_tab draws the project's own licence, the risks, the dependency groups and the ecosystems
 * that could not be read; without a report it stops after loading rows. Nothing is kept between
 * calls: the risks are worked out anew from the report each time. Rows are nested containers, so
 * each one opened must be ended on every path, early return included.
 */
#include "space/license/tab.h"

#include "space/views/gitrows.h"
#include "space/views/pagetext.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/overlay.h"

namespace license {

namespace {

constexpr std::string_view kNoteGlyph = "\xEE\x84\x8B";     // U+E10B
constexpr std::string_view kRiskGlyph = "\xEE\x86\x93";     // U+E193
constexpr std::string_view kPackageGlyph = "\xEE\x84\xA9";  // U+E129
constexpr std::string_view kAlertGlyph = "\xEE\x81\xB7";    // U+E077
constexpr std::string_view kLicenseGlyph = "\xEE\x83\x8C";  // U+E0CC
constexpr float kRowHeight = 28;
// The limit for both risk rows and tooltips, as both go through name_list.
constexpr std::size_t kNamesShown = 3;

quorl::Colour palette(std::uint8_t entry) { return quorl::theme_marker(entry); }

// Leaves the row open: the caller adds the content and then calls end_container.
void open_row(quorl::Ctx& ctx, float height, float gap = 8, float padding = 0) {
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.align = quorl::Align::Center;
    row.width = quorl::fill();
    row.min_height = height;
    row.gap = gap;
    row.padding = padding;
    quorl::row(ctx, row);
}

void note_line(quorl::Ctx& ctx, std::string_view glyph, std::string_view text) {
    open_row(ctx, kRowHeight);
    if (!glyph.empty()) quorl::icon_glyph(ctx, glyph, 13, palette(7));
    quorl::label(ctx, text, {.width = 1, .width_kind = 1, .size = 12, .colour = palette(7)});
    quorl::end_container(ctx);
}

void header(quorl::Ctx& ctx, std::string_view title) {
    quorl::label(ctx, title, {.style = quorl::kFontMedium, .size = 12, .colour = palette(6)});
}

// Changes only a leading ASCII small letter; an empty text, a capital, a digit or a UTF-8 byte
// stays as it is.
std::string capitalise(std::string_view text) {
    std::string out(text);
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
}

std::vector<std::string> package_names(const LicenseGroup& group) {
    std::vector<std::string> names;
    for (const DependencyLicense& package : group.packages) names.push_back(package.name);
    return names;
}

std::string_view reason_text(UnreadReason reason) {
    // There is no default case, so a compiler that warns about enums can point out a new reason
    // without a text.
    switch (reason) {
    case UnreadReason::NotInstalled: return "not installed, so not read";
    case UnreadReason::OfflineReadFailed: return "couldn't be read offline";
    case UnreadReason::NotReadYet: return "not read yet";
    case UnreadReason::Damaged: return "couldn't be read";
    }
    return "not read";
}

void risk_row(quorl::Ctx& ctx, const LicenseRisk& risk) {
    open_row(ctx, kRowHeight);
    quorl::Style cell;
    cell.width = quorl::fixed(16);
    quorl::open_node(ctx, cell);
    quorl::icon_glyph(ctx, kRiskGlyph, 13, palette(16));
    quorl::end_container(ctx);
    quorl::Style text;
    text.width = quorl::fill();
    text.gap = 2;
    quorl::column(ctx, text);
    quorl::label(ctx, name_list(risk.packages) + " (" + risk.license + ")", {.width = 1, .width_kind = 1, .size = 13});
    quorl::label(ctx, capitalise(risk.text), {.width = 1, .width_kind = 1, .size = 12, .colour = palette(7)});
    // Two containers are open here: this ends the text column, the next call the row.
    quorl::end_container(ctx);
    quorl::end_container(ctx);
}

void group_row(quorl::Ctx& ctx, const LicenseGroup& group) {
    // The same label as the holder's below; keep the two texts equal. It repeats in every group
    // row, so the caller pushes a different id around each.
    const std::uint32_t hit = quorl::id_from_label(ctx, "license-hit");
    quorl::interact(ctx, hit, 0);
    quorl::Style holder;
    holder.label = "license-hit";
    holder.width = quorl::fill();
    quorl::open_node(ctx, holder);
    open_row(ctx, kRowHeight, 8, 8);
    // Relies on the order in which LicenseClass declares its values: those from Proprietary on get
    // the alert glyph, except None. A value added or moved there changes which rows are marked.
    const bool troubling = group.license_class >= LicenseClass::Proprietary && group.license_class != LicenseClass::None;
    quorl::icon_glyph(ctx, troubling ? kAlertGlyph : kLicenseGlyph, 13, palette(troubling ? 16 : 7));
    quorl::label(ctx, group.license, {.width = 1, .width_kind = 1, .size = 13});
    quorl::label(ctx, views::group_thousands(group.packages.size()), {.size = 12, .colour = palette(7)});
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    quorl::tooltip_for(ctx, hit, group_tooltip(group));
}

}  // namespace

// Three names or fewer are listed in full; five named a to e give "a, b, c and 2 more". No names
// give an empty text.
std::string name_list(const std::vector<std::string>& names) {
    std::string shown;
    for (std::size_t i = 0; i < names.size() && i < kNamesShown; ++i) shown += (i ? ", " : "") + names[i];
    if (names.size() > kNamesShown) shown += " and " + std::to_string(names.size() - kNamesShown) + " more";
    return shown;
}

// The names include development packages, unlike those of a risk row. With 5 packages of which 2
// are for development, the list ends in "(2 only for development)"; the number is left out when it
// would be all of them.
std::string group_tooltip(const LicenseGroup& group) {
    std::size_t dev = 0;
    for (const DependencyLicense& package : group.packages) dev += package.dev ? 1 : 0;
    const std::string list = name_list(package_names(group));
    if (dev == 0) return list;
    if (dev == group.packages.size()) return list + " (only for development)";
    return list + " (" + std::to_string(dev) + " only for development)";
}

std::string_view ecosystem_display_name(std::string_view ecosystem) {
    if (ecosystem == "go") return "Go";
    if (ecosystem == "npm") return "npm";
    if (ecosystem == "gem") return "Ruby";
    if (ecosystem == "pub") return "Dart";
    if (ecosystem == "pypi") return "Python";
    if (ecosystem == "cargo") return "Cargo";
    if (ecosystem == "composer") return "Composer";
    // An ecosystem without a display name is returned as the caller's own view, valid only as long
    // as that text lives.
    return ecosystem;
}

// For example "Go: 1 package, not read yet", with the reader's own words added in brackets when it
// gave some.
std::string unread_text(const UnreadEcosystem& unread) {
    const std::string count =
        unread.declared == 1 ? std::string("1 package") : views::group_thousands(unread.declared) + " packages";
    std::string text = std::string(ecosystem_display_name(unread.ecosystem)) + ": " + count + ", " +
                       std::string(reason_text(unread.reason));
    if (!unread.detail.empty()) text += " (" + unread.detail + ")";
    return text;
}

// Uses the same license_risks call as the tab, so the count agrees with the risk rows. It adds up
// all packages of a risk, also those hidden behind "and 2 more".
std::uint64_t risk_package_count(const LicenseReport& report, bool served) {
    std::uint64_t count = 0;
    for (const LicenseRisk& risk : license_risks(judged_class(report), served, report.groups)) count += risk.packages.size();
    return count;
}

void license_tab(quorl::Ctx& ctx, const LicenseReport* report, bool served) {
    quorl::Style body;
    body.width = quorl::fill();
    body.gap = 8;
    quorl::column(ctx, body);
    open_row(ctx, kRowHeight);
    header(ctx, "This project");
    if (report) {
        quorl::fill_spacer(ctx);
        // A missing licence gets the same badge tone as an unknown one, since both count as
        // closed.
        const bool unknown = !report->license || report->license_class == LicenseClass::Unknown;
        const std::string name = report->license ? *report->license : "No license";
        // Without a source there is nothing to tell in a tooltip, so a plain badge is drawn.
        if (report->sources.empty()) {
            quorl::BadgeOptions badge;
            badge.tone = unknown ? 3 : 0;
            quorl::badge(ctx, name, badge);
        } else {
            std::string from;
            for (const std::string& source : report->sources) from += (from.empty() ? "" : ", ") + source;
            views::tipped_badge(ctx, "license-badge", name, unknown ? 3 : 0, "Read from " + from);
        }
    }
    quorl::end_container(ctx);
    if (!report) {
        views::loading_rows(ctx);
        // Ends the body column, which the last line of the function does on the normal path.
        quorl::end_container(ctx);
        return;
    }
    if (!report->license)
        note_line(ctx, kNoteGlyph, "No license: others may not use this code, and the project counts as closed.");
    else if (report->license_class == LicenseClass::Unknown)
        note_line(ctx, "", "Not a license tessaloo knows: the project counts as closed.");

    const std::vector<LicenseRisk> risks = license_risks(judged_class(*report), served, report->groups);
    for (std::size_t i = 0; i < risks.size(); ++i) {
        quorl::push_id(ctx, std::uint32_t(i));
        risk_row(ctx, risks[i]);
        quorl::pop_id(ctx);
    }

    // Counts the records that were read, development ones included; packages of unread ecosystems
    // are not in it.
    std::uint64_t total = 0;
    for (const LicenseGroup& group : report->groups) total += group.packages.size();
    open_row(ctx, kRowHeight);
    header(ctx, "Dependencies");
    quorl::label(ctx, views::group_thousands(total), {.size = 12, .colour = palette(7)});
    quorl::end_container(ctx);
    // Unread ecosystems prove that there are dependencies, so the line needs both lists to be
    // empty.
    if (report->groups.empty() && report->unread.empty()) note_line(ctx, kPackageGlyph, "No dependencies");
    for (std::size_t i = 0; i < report->groups.size(); ++i) {
        // Risk rows use ids from 0 and group rows from 1000, so risk 2 and group 2 (1002) stay
        // apart as long as there are no more than 1000 risks.
        quorl::push_id(ctx, std::uint32_t(1000 + i));
        group_row(ctx, report->groups[i]);
        quorl::pop_id(ctx);
    }
    for (const UnreadEcosystem& unread : report->unread) note_line(ctx, kPackageGlyph, unread_text(unread));
    quorl::end_container(ctx);
}

}  // namespace license
