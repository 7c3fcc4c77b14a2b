/*
 * Draws the dependency sheet and works out the texts, counts and tabs in it. dependencies_sheet
 * wraps dependencies_view, which lays out the current job, the install rows, the tabs and the
 * search, and below them a table with check results or, without a dependency record, a plain list.
 * The chosen tab and the search text are written back through `filter` and `search`. Button
 * presses do not act here: they are appended to `asks` as requests for the caller to carry out.
 * Rows find their check results through check_entry, by ecosystem and name.
 */
#include "space/deps/view.h"

#include <algorithm>
#include <array>

#include "core/text.h"
#include "core/utf8.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/button.h"
#include "ui/widgets/card.h"
#include "ui/widgets/confirm.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/field.h"
#include "ui/widgets/logview.h"
#include "ui/widgets/sheet.h"
#include "ui/widgets/table.h"
#include "ui/widgets/data.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/widget_kit.h"

namespace deps {

namespace {

constexpr float kCardWidth = 1000, kNarrowCardWidth = 640;
// list_height multiplies the row heights by the number of entries and stops at the "Most" values:
// the table is capped from 10 entries on (10 * 52 + 40 is 560, over 520), the plain list from 12
// (384, over 360).
constexpr float kTableRowHeight = 52, kTableExtra = 40, kTableMost = 520;
constexpr float kPlainRowHeight = 32, kPlainMost = 360;
constexpr std::size_t kFewestRows = 3;
constexpr std::string_view kDash = "\xE2\x80\x94";  // U+2014

std::string glyph(std::uint32_t code) {
    std::string out;
    core::append_utf8(out, code);
    return out;
}

// The common look of a cell's container. A width of 0 or less means "take the space that is left",
// which is what the callers here pass.
quorl::Style cell(float width) {
    quorl::Style style;
    style.width = width > 0 ? quorl::fixed(width) : quorl::fill();
    style.height = quorl::fit();
    style.gap = 2;
    return style;
}

void small(quorl::Ctx& ctx, std::string_view text, std::uint8_t palette = 7) {
    quorl::text(ctx, text, 0, 12, quorl::theme_marker(palette), false);
}

std::string lower(std::string_view text) { return core::ascii_lower(text); }

std::string thousands(std::uint64_t n) {
    std::string digits = std::to_string(n);
    // Inserts from the right, so the positions still to come do not shift: 1234567 becomes
    // 1234,567 and then 1,234,567. `at` is signed because a short number starts below zero ("12"
    // gives -1) and must skip the loop; an unsigned value would wrap to a huge position.
    for (std::ptrdiff_t at = std::ptrdiff_t(digits.size()) - 3; at > 0; at -= 3) digits.insert(std::size_t(at), ",");
    return digits;
}

}  // namespace

bool matches_search(const Declared& d, std::string_view search) {
    // The search text is trimmed and lowered once, then looked for in the lowered name and
    // manifest. `eco` is compared as it stands, so it has to be stored in lower case to be found.
    // A search of blanks matches everything.
    const std::string wanted = lower(core::trim_white_space(search));
    if (wanted.empty()) return true;
    return lower(d.name).find(wanted) != std::string::npos || lower(d.manifest).find(wanted) != std::string::npos ||
           d.eco.find(wanted) != std::string::npos;
}

std::string_view deps_filter_label(DepsFilter filter) {
    // Indexed by the enum's value, so the order must stay that of DepsFilter. There is no bounds
    // check: a raw byte has to go through stored_filter first.
    static constexpr std::string_view kLabels[] = {"Other", "Dev tools", "All", "Outdated", "Vulnerable"};
    return kLabels[static_cast<std::size_t>(filter)];
}

bool is_missing(const std::vector<PackageKey>& not_installed, const Declared& d) {
    // Name and ecosystem must both match, since two registries can carry the same name. The
    // manifest is not compared, so a missing package is marked in each manifest that declares it.
    return std::any_of(not_installed.begin(), not_installed.end(),
                       [&](const PackageKey& key) { return key.eco == d.eco && key.name == d.name; });
}

bool has_newer_version(const UpdatesState& state, const Declared& d) {
    const PackageCheck* entry = check_entry(state, d.eco, d.name);
    // Compares from the version the requirement already allows: with "^1.2" allowing 1.9.0 and
    // 1.9.0 as the latest, the package is not outdated. An empty `latest` does not read as a
    // release and gives None too.
    return entry && update_kind(current_version(entry, d.version), entry->latest, d.eco) != UpdateKind::None;
}

bool has_known_vulnerability(const UpdatesState& state, const Declared& d) {
    const PackageCheck* entry = check_entry(state, d.eco, d.name);
    // The vulnerabilities belong to the requirement text that was checked. After an edit of the
    // manifest they no longer count, until a new check has run for the new text.
    return entry && entry->checked == d.version && !entry->vulns.empty();
}

// False before the first check and also for a check without its `osv` part. The Vulnerable tab
// then says that nothing was checked instead of showing a count of zero.
bool vulnerabilities_checked(const UpdatesState& state) { return state.check && state.check->osv; }

std::string filter_tab_label(DepsFilter filter, std::size_t count) {
    return std::string(deps_filter_label(filter)) + " \xC2\xB7 " + thousands(count);
}

// Outdated and Vulnerable, the values above All, need check results. Without a record a stored
// choice of them is shown as Other, but the stored byte is left alone, so the choice returns with
// the record.
DepsFilter shown_filter(std::uint8_t byte, bool has_record) {
    const DepsFilter filter = stored_filter(byte);
    return !has_record && filter > DepsFilter::All ? DepsFilter::Other : filter;
}

float list_height(std::size_t entries, bool has_record) {
    // Up to three entries take the height of three rows, so an empty tab still has room for its
    // message. With a record, 2 entries give 3 * 52 + 40 = 196 and 5 give 300.
    const auto rows = static_cast<float>(entries < 4 ? kFewestRows : entries);
    return has_record ? std::min(rows * kTableRowHeight + kTableExtra, kTableMost)
                      : std::min(rows * kPlainRowHeight, kPlainMost);
}

// The byte is stored outside the enum and may hold any value; one past the last filter falls back
// to Other instead of becoming an invalid enum value.
DepsFilter stored_filter(std::uint8_t byte) { return byte < kDepsFilters ? static_cast<DepsFilter>(byte) : DepsFilter::Other; }

// Gives positions in `declared`, in its order, not copies. The caller uses them both to reach the
// entry and as the row's widget id, so they hold only as long as `declared` is unchanged.
std::vector<std::size_t> deps_filter(DepsFilter filter, const std::vector<Declared>& declared, const UpdatesState& state) {
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < declared.size(); ++i) {
        const Declared& d = declared[i];
        bool keep = false;
        switch (filter) {
        // Entries with `other` unset appear in neither of the first two tabs; All still lists
        // them.
        case DepsFilter::Other: keep = d.other && !d.dev; break;
        case DepsFilter::DevTools: keep = d.other && d.dev; break;
        case DepsFilter::All: keep = true; break;
        case DepsFilter::Outdated: keep = has_newer_version(state, d); break;
        case DepsFilter::Vulnerable: keep = has_known_vulnerability(state, d); break;
        }
        if (keep) kept.push_back(i);
    }
    return kept;
}

namespace {

// Shows one command run: a header with its title, state and a button, and its output below. The
// button depends on the state: a running job can only be stopped, an ended one can have its log
// closed.
void job_log(quorl::Ctx& ctx, const CommandRun& run, std::vector<Request>& asks) {
    quorl::Style box;
    box.width = quorl::fill();
    box.height = quorl::fit();
    box.gap = 6;
    quorl::column(ctx, box);
    quorl::Style header;
    header.width = quorl::fill();
    header.height = quorl::fit();
    header.gap = 8;
    header.align = quorl::Align::Center;
    quorl::row(ctx, header);
    quorl::text(ctx, run.title, 1, 13, quorl::theme_marker(6), false);
    quorl::fill_spacer(ctx);
    quorl::BadgeOptions badge;
    std::string state;
    switch (run.status) {
    case RunStatus::Running: state = "Running", badge.tone = quorl::kToneBlue, badge.dot = true; break;
    case RunStatus::Stopped: state = "Stopped", badge.tone = quorl::kToneWarning; break;
    case RunStatus::Finished:
        // A finished run is a success only with exit code 0; any other code is shown in the badge,
        // as in "Failed · 2".
        if (run.exit_code == 0)
            state = "Done", badge.tone = quorl::kToneSuccess;
        else
            state = "Failed \xC2\xB7 " + std::to_string(run.exit_code), badge.tone = quorl::kToneDanger;
        break;
    }
    quorl::badge(ctx, state, badge);
    if (run.status == RunStatus::Running) {
        // Only asks for the stop. The badge keeps saying "Running" until the caller has changed
        // the run's status.
        if (quorl::button(ctx, "Stop", glyph(0xE167))) asks.emplace_back(request::StopJob{});
    } else {
        quorl::ButtonOptions close;
        close.tooltip = "Close its log";
        if (quorl::icon_button(ctx, glyph(0xE1B2), close)) asks.emplace_back(request::CloseLog{});
    }
    quorl::end_container(ctx);
    quorl::LogViewOptions options;
    options.height = 140;
    options.font_size = 11;
    options.compact = true;
    // log_view takes a mutable buffer while the run arrives as const. Casting that away is defined
    // for writes only if the run itself was not created const, so do not pass a constant run here.
    quorl::log_view(ctx, "dep-log", const_cast<quorl::LogBuffer*>(&run.log), options);
    quorl::end_container(ctx);
}

constexpr std::string_view kNotInstalledTip =
    "Declared in its manifest, but its install folder doesn't have it: Install fetches it";

void package_cell(quorl::Ctx& ctx, const Declared& d, bool missing) {
    quorl::text(ctx, glyph(missing ? 0xE077 : 0xE129), 4, 14, quorl::theme_marker(missing ? 16 : 7), false);
    // The second line gathers where the package comes from, for example "package.json · npm · dev
    // only · not installed"; the last two parts appear only when they apply.
    cell_text_pair(ctx, d.name, 13,
                   d.manifest + " \xC2\xB7 " + d.eco + (d.dev ? " \xC2\xB7 dev only" : "") +
                       (missing ? " \xC2\xB7 not installed" : ""));
}

// A short text with a hint while the pointer rests on it; `label` names it
// within the row.
void hinted_text(quorl::Ctx& ctx, std::string_view label, std::string_view text, float size, std::string_view hint) {
    // The row carries `label` so that id_from_label can name the same box for the tooltip
    // afterwards. Two hinted texts in one row therefore need different labels, as "current" and
    // "newest" are.
    quorl::Style box;
    box.label = label;
    quorl::row(ctx, box);
    quorl::text(ctx, text, 0, size, quorl::theme_marker(size > 12 ? 6 : 7), false);
    quorl::end_container(ctx);
    quorl::tooltip_for(ctx, quorl::id_from_label(ctx, label), hint);
}

void newest_cell(quorl::Ctx& ctx, const UpdatesState& state, const PackageCheck* entry, UpdateKind kind) {
    quorl::column(ctx, cell(0));
    // The order matters: "Up to date" may be said only once a missing answer is ruled out, because
    // kind is None in both cases. newest_dash_hint also returns a hint for a null entry, so the
    // last branch can read entry->latest.
    if (const std::optional<std::string_view> hint = newest_dash_hint(state, entry, kind))
        hinted_text(ctx, "newest", kDash, 12, *hint);
    else if (kind == UpdateKind::None)
        small(ctx, "Up to date", 15);
    else
        quorl::text(ctx, entry->latest, 0, 12.5f, quorl::theme_marker(6), false);
    quorl::end_container(ctx);
}

void security_cell(quorl::Ctx& ctx, const UpdatesState& state, const Declared& d, const PackageCheck* entry,
                   const std::optional<UpgradeSuggestion>& upgrade, std::vector<Request>& asks) {
    // Results found for another requirement text are not shown as this one's vulnerabilities.
    const bool current = entry && entry->checked == d.version;
    // Has to come first: the branch on `osv` below reads through state.check.
    if (!state.check) {
        small(ctx, kDash);
    } else if (current && !entry->vulns.empty()) {
        // The caption, its colour and the report link come from the first vulnerability alone, so
        // the order of `vulns` decides what the row says. The tooltip lists the ids of all of
        // them, one to a line.
        const Vuln& first = entry->vulns.front();
        const SeverityInfo& info = severity_info(first.severity);
        std::string ids;
        for (const Vuln& v : entry->vulns) ids += (ids.empty() ? "" : "\n") + v.id;
        const std::string fix = upgrade && upgrade->fixes ? "Update to " + upgrade->target + " fixes it."
                                                           : std::string("No fixed version yet.");
        const std::string tip = std::string(info.label) + ": " + std::string(info.description) + "\n" + fix + "\n\n" +
                                ids + "\n\nClick to read the full report.";
        const std::string caption = std::string(info.label) + " \xC2\xB7 " + known_issues_text(entry->vulns.size());
        // Severities above Moderate take the stronger of the two marks; Moderate and those below
        // it share the other.
        const std::uint8_t palette = first.severity > Severity::Moderate ? 17 : 16;
        quorl::text(ctx, glyph(0xE158), 4, 14, quorl::theme_marker(palette), false);
        if (cell_caption_link(ctx, caption, palette, tip, first.id)) asks.emplace_back(request::OpenReport{first.id});
    } else if (state.check->osv) {
        quorl::text(ctx, glyph(0xE158), 4, 13, quorl::theme_marker(7), false);
        small(ctx, "No known issues");
    } else {
        small(ctx, "Not checked", 16);
    }
}

void actions_cell(quorl::Ctx& ctx, const UpdatesState& state, const Declared& d, bool busy,
                  const std::optional<UpgradeSuggestion>& upgrade, std::vector<Request>& asks) {
    quorl::Style box = cell(0);
    box.gap = 6;
    quorl::row(ctx, box);
    quorl::fill_spacer(ctx);
    // Searched from the back, so the package's last entry in the history is the one offered: after
    // updates from 1.0 to 1.1 and from 1.1 to 1.2, Undo names 1.1.
    const auto undo = std::find_if(state.history.rbegin(), state.history.rend(),
                                   [&](const HistoryEntry& e) { return e.eco == d.eco && e.name == d.name; });
    if (undo != state.history.rend()) {
        quorl::ButtonOptions options;
        // The button stays visible but cannot be pressed while work is running.
        options.disabled = busy;
        const std::string tip = "Go back to " + undo->from +
                                ": the manifest and lockfile from before tessaloo's update come back";
        options.tooltip = tip;
        options.size = quorl::kSizeSmall;
        if (quorl::button(ctx, "Undo", glyph(0xE148), options)) asks.emplace_back(request::Rollback{d.eco, d.name});
    }
    if (upgrade) {
        quorl::ButtonOptions options;
        options.disabled = busy;
        std::string tip = "Update to " + upgrade->target + (upgrade->fixes ? ", which fixes its security issues" : "");
        if (upgrade->kind == UpdateKind::Major) tip += ". A big update: your code may need changes afterwards";
        options.tooltip = tip;
        options.size = quorl::kSizeSmall;
        const std::string label = "Update to " + upgrade->target;
        const std::string icon = glyph(0xE04A);
        bool pressed = false;
        if (upgrade->kind == UpdateKind::Major) {
            // A new major version may break the project's code: the first press only asks.
            quorl::ConfirmOptions confirm;
            confirm.message = "May break: sure?";
            confirm.icon = icon;
            confirm.size = quorl::kSizeSmall;
            quorl::begin_disabled(ctx, busy);
            quorl::Style holder;
            holder.width = quorl::fit();
            holder.height = quorl::fit();
            quorl::row(ctx, holder);
            // The confirm button is disabled through the scope opened above and not through its
            // own options, and `!busy` drops a press that arrives regardless. The next line relies
            // on ctx.last_interactive_id, so no other interactive widget may be drawn in between.
            pressed = quorl::confirm_button(ctx, label, confirm) && !busy;
            quorl::tooltip_for(ctx, ctx.last_interactive_id, tip);
            quorl::end_container(ctx, true);
        } else {
            pressed = quorl::button(ctx, label, icon, options);
        }
        // Asks for exactly the version named on the button, so a later check cannot change what
        // this press means.
        if (pressed) asks.emplace_back(request::Update{d.eco, d.name, upgrade->target});
    }
    quorl::end_container(ctx);
}


// One row of the table: its six cells, each opened by the table.
void dependency_row(quorl::Ctx& ctx, const UpdatesState& state, const Declared& d, bool missing, bool busy,
                    std::vector<Request>& asks) {
    const PackageCheck* entry = check_entry(state, d.eco, d.name);
    const std::string_view current = current_version(entry, d.version);
    // This is the step to the latest version, while `upgrade` may aim lower. At 1.4.0 with a fix
    // in 1.4.2 and 2.0.0 as the latest, this cell row says "Big update" and the button offers
    // 1.4.2, a patch that needs no confirmation.
    const UpdateKind kind = entry ? update_kind(current, entry->latest, d.eco) : UpdateKind::None;
    const auto upgrade = suggested_upgrade(state.check, d.eco, d.name, d.version);
    quorl::table_row(ctx, false);
    quorl::table_next_cell(ctx);
    package_cell(ctx, d, missing);
    quorl::table_next_cell(ctx);
    // The two texts are equal when no allowed version is known for this requirement, and also when
    // the manifest names that very version.
    const std::string hint = current == d.version ? std::string("The version the manifest asks for")
                                                  : "The newest published version that " + d.version + " allows";
    hinted_text(ctx, "current", current.empty() ? kDash : current, 12.5f, hint);
    quorl::table_next_cell(ctx);
    newest_cell(ctx, state, entry, kind);
    quorl::table_next_cell(ctx);
    // Without a step there is no badge, but the cell has already been opened and stays empty;
    // skipping it would move Security and the buttons one column to the left.
    if (const ChangeKindInfo* info = change_kind_info(kind)) {
        quorl::BadgeOptions badge;
        badge.tone = info->tone;
        quorl::badge(ctx, info->label, badge);
        quorl::tooltip_for(ctx, ctx.last_interactive_id, info->tooltip);
    }
    quorl::table_next_cell(ctx);
    security_cell(ctx, state, d, entry, upgrade, asks);
    quorl::table_next_cell(ctx);
    actions_cell(ctx, state, d, busy, upgrade, asks);
}

// A row of the plain list, drawn before the dependency record exists.
void plain_row(quorl::Ctx& ctx, const Declared& d, bool missing) {
    quorl::Style row;
    row.width = quorl::fill();
    // Must be the same height that dependencies_view gives virtual_list, which places the rows by
    // it.
    row.height = quorl::fixed(kPlainRowHeight);
    row.padding = 4;
    row.gap = 10;
    row.align = quorl::Align::Center;
    quorl::row(ctx, row);
    quorl::text(ctx, glyph(0xE129), 4, 14, quorl::theme_marker(7), false);
    quorl::text(ctx, d.name, 0, 13, quorl::theme_marker(6), false);
    if (!d.version.empty()) quorl::text(ctx, d.version, 3, 12, quorl::theme_marker(6), false);
    // This column takes the free width and so pushes the badges to the right edge.
    quorl::Style detail = cell(0);
    quorl::column(ctx, detail);
    small(ctx, d.manifest);
    quorl::end_container(ctx);
    // One options object serves all the badges, so each has to set its own tone before it is
    // drawn.
    quorl::BadgeOptions badge;
    if (missing) {
        badge.tone = quorl::kToneWarning;
        quorl::badge(ctx, "Not installed", badge);
        quorl::tooltip_for(ctx, ctx.last_interactive_id, kNotInstalledTip);
    }
    if (d.dev) {
        badge.tone = quorl::kToneBlue;
        quorl::badge(ctx, "dev", badge);
    }
    badge.tone = quorl::kToneNeutral;
    quorl::badge(ctx, d.eco, badge);
    quorl::end_container(ctx);
}

void install_row(quorl::Ctx& ctx, const InstallNeed& need, std::size_t apps, bool busy, std::vector<Request>& asks) {
    quorl::Style row;
    row.width = quorl::fill();
    row.height = quorl::fit();
    row.gap = 8;
    row.padding = 8;
    row.align = quorl::Align::Center;
    row.background = quorl::theme_marker(9);
    quorl::row(ctx, row);
    quorl::Style words = cell(0);
    quorl::column(ctx, words);
    // With a single install row the app needs no name. With more, each title begins with its own,
    // or with "The project" when the name is empty.
    const std::string title = apps < 2 ? std::string("The dependencies aren't installed")
                                       : (need.name.empty() ? std::string("The project") : need.name) +
                                             ": the dependencies aren't installed";
    quorl::text(ctx, title, 1, 13, quorl::theme_marker(6), false);
    quorl::text(ctx, install_need_text(need), 0, 12, quorl::theme_marker(7), true);
    quorl::end_container(ctx);
    quorl::ButtonOptions install;
    install.disabled = busy;
    if (quorl::button(ctx, "Install", glyph(0xE0B2), install))
        asks.emplace_back(request::InstallDependencies{need.folder, need.command});
    // The request carries the folder and the command of this row, the same two that
    // install_need_text has put in words above the button.
    quorl::end_container(ctx);
}

// A check that gave no result says why in the sheet, not only in its notice.
void check_error_row(quorl::Ctx& ctx, std::string_view error) {
    quorl::Style row;
    row.width = quorl::fill();
    row.height = quorl::fit();
    row.gap = 8;
    row.padding = 8;
    row.align = quorl::Align::Center;
    row.background = quorl::theme_marker(9);
    quorl::row(ctx, row);
    quorl::text(ctx, glyph(0xE077), 4, 14, quorl::theme_marker(17), false);
    quorl::Style words = cell(0);
    quorl::column(ctx, words);
    quorl::text(ctx, "The dependencies were not checked: " + std::string(error), 0, 12.5f, quorl::theme_marker(17),
                true);
    quorl::end_container(ctx);
    quorl::end_container(ctx);
}

std::string_view empty_list_message(DepsFilter filter, const UpdatesState& state, bool filter_has_entries) {
    if (filter == DepsFilter::Outdated)
        return state.check ? "Every package is at its latest version" : "Check to see which packages have a newer version";
    if (filter == DepsFilter::Vulnerable) {
        if (!state.check) return "Check to see which packages have known vulnerabilities";
        return state.check->osv ? "No known vulnerability in the declared versions" : kVulnerabilitiesNotChecked;
    }
    // For the other tabs, entries in the tab mean that the search left none of them over;
    // otherwise the tab itself is empty.
    return filter_has_entries ? "No dependency matches" : "No package here";
}

}  // namespace

// Explains why the Newest cell holds a dash: no check yet, or no answer for this package. An empty
// optional means there is a result to show. The views point to string literals and stay valid.
std::optional<std::string_view> newest_dash_hint(const UpdatesState& state, const PackageCheck* entry, UpdateKind kind) {
    if (!state.check) return "Check to see the newest version";
    if (!entry || (entry->latest.empty() && kind == UpdateKind::None)) return "Its registry didn't answer the last check";
    return std::nullopt;
}

const ChangeKindInfo* change_kind_info(UpdateKind kind) {
    // In the order of UpdateKind: Patch 0, Minor 1, Major 2. A new kind needs its row at the
    // matching place.
    static constexpr ChangeKindInfo kKinds[] = {
        {"Bug fixes", quorl::kToneSuccess, "Fixes only: your code keeps working. Safe to update."},
        {"New features", quorl::kToneBlue, "Adds features and keeps what your code uses: it should keep working."},
        {"Big update", quorl::kToneWarning,
         "A new major version can change or remove what your code uses: it may need changes after updating."},
    };
    const auto index = static_cast<std::size_t>(kind);
    // UpdateKind::None is 255, past the end of the table, and so gives a null pointer, which
    // callers must test for.
    return index < std::size(kKinds) ? &kKinds[index] : nullptr;
}

const SeverityInfo& severity_info(Severity severity) {
    static constexpr SeverityInfo kSeverities[] = {
        {"Security risk", "Its report doesn't say how serious it is."},
        {"Minor risk", "Unlikely to be attacked or to do harm."},
        {"Medium risk", "Harder to attack or less harmful. Update when you can."},
        {"Serious risk", "Can do real harm if someone attacks it. Update soon."},
        {"Urgent risk", "Easy to attack and can do great harm. Update now."},
    };
    // A value past the table is read as its last row, the most urgent one, instead of reaching
    // beyond the array.
    return kSeverities[std::min<std::size_t>(static_cast<std::size_t>(severity), 4)];
}

std::string known_issues_text(std::size_t count) {
    return count == 1 ? std::string("1 known issue") : std::to_string(count) + " known issues";
}

// The pointer leads into state.check's own entries and ends with them, so it is looked up anew for
// each row drawn. Null means either no check or no entry for the package; callers that need to
// tell these apart look at state.check as well.
const PackageCheck* check_entry(const UpdatesState& state, std::string_view eco, std::string_view name) {
    if (!state.check) return nullptr;
    for (const PackageCheck& entry : state.check->entries)
        if (entry.eco == eco && entry.name == name) return &entry;
    return nullptr;
}

std::string install_need_text(const InstallNeed& need) {
    return need.why + ". Install runs " + need.command + " in " +
           (need.folder.empty() ? std::string("the project's folder") : need.folder) + ".";
}

std::string dependencies_subtitle(const DepsViewInputs& in) {
    // The tests go from the least known to the most: no manifests read yet, no record, a check
    // under way, no check so far, and last the results. A running check comes before older
    // results, so their counts are not shown while they are being replaced.
    if (!in.declared) return "Reading the project's manifests\xE2\x80\xA6";
    if (!in.state) return in.summary;
    const UpdatesState& updates = in.state->updates;
    std::string status;
    if (in.state->checking) {
        status = "Checking the registries and OSV\xE2\x80\xA6";
    } else if (!updates.check) {
        status = "Not checked yet: Check asks each package's registry and OSV.";
    } else {
        std::size_t outdated = 0, vulnerable = 0;
        // Counts declarations and not packages: one declared in two manifests counts twice, just
        // as in the tabs, which use the same two tests.
        for (const Declared& d : *in.declared) {
            outdated += has_newer_version(updates, d) ? 1 : 0;
            vulnerable += has_known_vulnerability(updates, d) ? 1 : 0;
        }
        status = "Checked " + in.checked_ago + ": " + thousands(outdated) + " outdated";
        status += " \xC2\xB7 " + (updates.check->osv ? thousands(vulnerable) + " vulnerable"
                                                     : std::string(kVulnerabilitiesNotChecked));
    }
    // The full stop is added here, so the summary has to come without one.
    return in.summary + ". " + status;
}

void cell_text_pair(quorl::Ctx& ctx, std::string_view text, float size, std::string_view detail) {
    quorl::column(ctx, cell(0));
    quorl::text(ctx, text, 0, size, quorl::theme_marker(6), false);
    quorl::text(ctx, detail, 0, 11.5f, quorl::theme_marker(7), false);
    quorl::end_container(ctx);
}

// Draws the caption with the link below it, and returns true on the call in which the link was
// pressed. The tooltip hangs on the link and not on the caption, because last_interactive_id is
// read right after it.
bool cell_caption_link(quorl::Ctx& ctx, std::string_view caption, std::uint8_t caption_palette,
                       std::string_view tooltip, std::string_view link) {
    quorl::column(ctx, cell(0));
    quorl::text(ctx, caption, 1, 12.5f, quorl::theme_marker(caption_palette), true);
    const bool clicked = quorl::link(ctx, link);
    quorl::tooltip_for(ctx, ctx.last_interactive_id, tooltip);
    quorl::end_container(ctx);
    return clicked;
}

void table_body(quorl::Ctx& ctx, const UpdatesState& state, const std::vector<Declared>& declared,
                const std::vector<std::size_t>& rows, const std::vector<PackageKey>& not_installed, bool busy,
                float height, std::vector<Request>& asks) {
    // Six columns, to match the six cells dependency_row opens; change the two together.
    static constexpr quorl::TableColumn kColumns[] = {
        {"Package", 0, 0, 0, false},       {"Current", 110, 2, 0, false},  {"Newest", 120, 2, 0, false},
        {"What changes", 150, 2, 0, false}, {"Security", 200, 2, 0, false}, {"", 180, 2, 2, false},
    };
    quorl::TableOptions options;
    options.height = height;
    options.height_kind = 2;
    quorl::table_begin(ctx, "deps-table", kColumns, options);
    for (std::size_t i : rows) {
        // The id is the position in `declared` and not the row's place in the table. A button's
        // state, such as a confirmation half given, therefore stays with its package when the
        // search hides the rows above it.
        quorl::push_id(ctx, static_cast<std::uint32_t>(i));
        dependency_row(ctx, state, declared[i], is_missing(not_installed, declared[i]), busy, asks);
        quorl::pop_id(ctx);
    }
    quorl::end_table(ctx);
}

bool dependencies_view(quorl::Ctx& ctx, const DepsViewInputs& in, std::string& search, std::uint8_t& filter,
                       std::vector<Request>& asks) {
    // Stands in for the updates when there is no record, so the helpers can take a reference
    // without a null test. It is static because `updates` refers to it for the whole call.
    static const UpdatesState kNoUpdates;
    const DepsState* state = in.state;
    const UpdatesState& updates = state ? state->updates : kNoUpdates;
    const std::vector<Declared>* declared = in.declared;
    quorl::Style page;
    page.width = quorl::fill();
    page.height = quorl::fit();
    page.gap = 8;
    quorl::column(ctx, page);
    if (updates.run) job_log(ctx, *updates.run, asks);
    if (state && !state->check_error.empty()) check_error_row(ctx, state->check_error);
    for (std::size_t i = 0; i < in.installs.size(); ++i) {
        // The install rows all have a button with the same label, so each needs an id scope of its
        // own.
        quorl::push_id(ctx, static_cast<std::uint32_t>(i));
        // Installing waits for a running job only. A check under way does not block it, unlike
        // Update and Undo.
        install_row(ctx, in.installs[i], in.installs.size(), run_busy(updates), asks);
        quorl::pop_id(ctx);
    }
    // A null list means the manifests are still being read, and placeholders are drawn. An empty
    // list is a real answer and gets the message below.
    if (!declared) {
        for (int i = 0; i < 4; ++i) quorl::skeleton(ctx, 1, 1, 22);
    } else if (declared->empty()) {
        const std::string icon = glyph(0xE129);
        quorl::EmptyStateOptions empty;
        empty.icon = icon;
        empty.description = "None of the project's manifests (package.json, Cargo.toml, pyproject.toml, "
                            "requirements.txt, go.mod, composer.json, Gemfile, pubspec.yaml) declares a package.";
        quorl::empty_state(ctx, "No dependencies", empty);
    } else {
        const bool record = state != nullptr;
        // The first three tabs need only the manifests. The other two follow them in the enum, so
        // cutting the count is enough to hide them.
        const std::size_t segments = record ? kDepsFilters : 3;
        std::array<std::string, kDepsFilters> labels;
        // These are views into `labels`, which keeps its strings in a fixed array; in a vector
        // that grows, short strings would move and leave the views dangling.
        std::array<std::string_view, kDepsFilters> items;
        std::array<std::vector<std::size_t>, kDepsFilters> entries;
        for (std::size_t f = 0; f < segments; ++f) {
            // Filters for all the visible tabs, not just the chosen one, because each label shows
            // its count.
            entries[f] = deps_filter(static_cast<DepsFilter>(f), *declared, updates);
            const bool unchecked =
                f == static_cast<std::size_t>(DepsFilter::Vulnerable) && !vulnerabilities_checked(updates);
            labels[f] = unchecked ? std::string(kVulnerableNotCheckedTab)
                                  : filter_tab_label(static_cast<DepsFilter>(f), entries[f].size());
            items[f] = labels[f];
        }
        // The stored byte changes only when the user picks a segment.
        const DepsFilter shown = shown_filter(filter, record);
        // The strip works on a copy. A new pick goes into `filter`, while the list below still
        // uses `shown`, so the tab's contents change with the next call.
        auto selected = static_cast<std::int32_t>(shown);
        if (quorl::option_strip(ctx, "deps-tab", std::span(items.data(), segments), selected))
            filter = static_cast<std::uint8_t>(selected);
        const std::vector<std::size_t>& chosen = entries[static_cast<std::size_t>(shown)];
        quorl::TextFieldOptions field;
        field.placeholder = "Search dependencies";
        // Edits `search` in place before the filter below reads it, so typed text takes effect in
        // the same call.
        quorl::search_input(ctx, "deps-search", search, field);
        std::vector<std::size_t> found;
        for (std::size_t i : chosen)
            if (matches_search((*declared)[i], search)) found.push_back(i);
        // Measured by the tab's entries before the search, so the sheet keeps its height while the
        // user types.
        const float height = list_height(chosen.size(), record);
        if (found.empty()) {
            quorl::Style box;
            box.width = quorl::fill();
            box.height = quorl::fixed(height);
            box.padding = 12;
            box.align = quorl::Align::Center;
            box.justify = quorl::Justify::Center;
            quorl::column(ctx, box);
            small(ctx, empty_list_message(shown, updates, !chosen.empty()));
            quorl::end_container(ctx);
        } else if (record) {
            // Update and Undo wait while a check or a job runs.
            const bool busy = run_busy(updates) || (state && state->checking);
            table_body(ctx, updates, *declared, found, in.not_installed, busy, height, asks);
        } else {
            // Only the rows in the returned range are drawn. The range counts places in `found`,
            // so each place is first turned into a position in `declared`.
            const quorl::VisibleRange range =
                quorl::virtual_list(ctx, "deps-list", static_cast<std::int32_t>(found.size()), kPlainRowHeight, height, 2);
            for (std::uint32_t i = range.first; i < range.last; ++i) {
                quorl::push_id(ctx, static_cast<std::uint32_t>(found[i]));
                plain_row(ctx, (*declared)[found[i]], is_missing(in.not_installed, (*declared)[found[i]]));
                quorl::pop_id(ctx);
            }
            quorl::end_virtual_list(ctx);
        }
    }
    quorl::Style footer;
    footer.width = quorl::fill();
    footer.height = quorl::fit();
    footer.gap = 8;
    quorl::row(ctx, footer);
    quorl::ButtonOptions stack_look;
    stack_look.tooltip = "What each app is and what it is built on; correct its platform there";
    // Remembered and returned at the end instead of being put into `asks`, so that the caller can
    // weigh it against closing the sheet.
    const bool stack = quorl::button(ctx, "Stack", glyph(0xE529), stack_look);
    quorl::fill_spacer(ctx);
    // A check needs a record to keep its results in and at least one package to ask about, so
    // otherwise the button is left out.
    if (state && declared && !declared->empty()) {
        quorl::ButtonOptions check;
        check.tooltip = "Asks each package's registry for its newest version and OSV, the public vulnerability "
                        "database, for known issues of the declared versions: it sends the packages' names and "
                        "versions, never code";
        check.loading = state->checking;
        check.disabled = state->checking;
        if (quorl::button(ctx, state->checking ? "Checking" : "Check", glyph(0xE145), check))
            asks.emplace_back(request::CheckDependencies{});
    }
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    return stack;
}

bool dependencies_sheet(quorl::Ctx& ctx, const DepsViewInputs& in, std::string& search, std::uint8_t& filter,
                        std::vector<Request>& asks) {
    // `open` starts as true on each call and is passed to the sheet, which can clear it; the state
    // of being shown is kept by the caller.
    bool open = true, stack = false;
    quorl::SheetOptions options;
    options.width = in.state ? kCardWidth : kNarrowCardWidth;
    const std::string subtitle = dependencies_subtitle(in);
    options.description = subtitle;
    if (quorl::sheet(ctx, "Dependencies", open, options)) {
        stack = dependencies_view(ctx, in, search, filter, asks);
        quorl::end_sheet(ctx);
    }
    // At most one of the two requests is sent. Going to the stack view wins, so the sheet is not
    // asked to close in the same call.
    if (stack)
        asks.emplace_back(request::ShowStack{});
    else if (!open)
        asks.emplace_back(request::CloseView{});
    return stack;
}

}  // namespace deps
