#include "space/deps/view.h"

#include <algorithm>
#include <array>

#include "core/text.h"
#include "core/utf8.h"
#include "space/views/labeltext.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/button.h"
#include "ui/widgets/card.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/field.h"
#include "ui/widgets/logview.h"
#include "ui/widgets/sheet.h"
#include "ui/widgets/widget_kit.h"

namespace deps {

namespace {

constexpr float kSheetWidth = 980;
constexpr float kRowHeight = 52;
constexpr std::string_view kDash = "\xE2\x80\x94";  // U+2014

std::string glyph(std::uint32_t code) {
    std::string out;
    core::append_utf8(out, code);
    return out;
}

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

}  // namespace

bool matches_search(const Declared& d, std::string_view search) {
    const std::string wanted = lower(core::trim_white_space(search));
    if (wanted.empty()) return true;
    return lower(d.name).find(wanted) != std::string::npos || lower(d.manifest).find(wanted) != std::string::npos ||
           d.eco.find(wanted) != std::string::npos;
}

std::string_view deps_filter_label(DepsFilter filter) {
    static constexpr std::string_view kLabels[] = {"Other", "Dev tools", "All", "Outdated", "Vulnerable"};
    return kLabels[static_cast<std::size_t>(filter)];
}

std::vector<std::string> deps_tab_labels(const std::vector<Declared>& declared, const UpdatesState& state) {
    std::array<std::uint8_t, kDepsFilters> filters{};
    for (std::size_t f = 0; f < kDepsFilters; ++f) filters[f] = static_cast<std::uint8_t>(f);
    return views::filter_tab_labels(filters, [&](std::uint8_t f) -> std::uint64_t {
        return deps_filter(static_cast<DepsFilter>(f), declared, state).size();
    });
}

DepsFilter stored_filter(std::uint8_t byte) { return byte < kDepsFilters ? static_cast<DepsFilter>(byte) : DepsFilter::Other; }

std::vector<std::size_t> deps_filter(DepsFilter filter, const std::vector<Declared>& declared, const UpdatesState& state) {
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < declared.size(); ++i) {
        const Declared& d = declared[i];
        const PackageCheck* entry = check_entry(state, d.eco, d.name);
        bool keep = false;
        switch (filter) {
        case DepsFilter::Other: keep = d.other && !d.dev; break;
        case DepsFilter::DevTools: keep = d.other && d.dev; break;
        case DepsFilter::All: keep = true; break;
        case DepsFilter::Outdated: keep = entry && update_kind(d.version, entry->latest) != UpdateKind::None; break;
        case DepsFilter::Vulnerable: keep = entry && entry->checked == d.version && !entry->vulns.empty(); break;
        }
        if (keep) kept.push_back(i);
    }
    return kept;
}

namespace {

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
        if (run.exit_code == 0)
            state = "Done", badge.tone = quorl::kToneSuccess;
        else
            state = "Failed \xC2\xB7 " + std::to_string(run.exit_code), badge.tone = quorl::kToneDanger;
        break;
    }
    quorl::badge(ctx, state, badge);
    if (run.status == RunStatus::Running) {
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
    quorl::log_view(ctx, "dep-log", const_cast<quorl::LogBuffer*>(&run.log), options);
    quorl::end_container(ctx);
}

void package_cell(quorl::Ctx& ctx, const Declared& d) {
    quorl::column(ctx, cell(0));
    quorl::text(ctx, d.name, 0, 13, quorl::theme_marker(6), false);
    small(ctx, d.manifest + " \xC2\xB7 " + d.eco + (d.dev ? " \xC2\xB7 dev only" : ""));
    quorl::end_container(ctx);
}

void newest_cell(quorl::Ctx& ctx, const UpdatesState& state, const PackageCheck* entry, UpdateKind kind) {
    quorl::column(ctx, cell(90));
    if (!state.check || !entry || (entry->latest.empty() && kind == UpdateKind::None))
        small(ctx, kDash);
    else if (kind == UpdateKind::None)
        small(ctx, "Up to date", 15);
    else
        quorl::text(ctx, entry->latest, 0, 12.5f, quorl::theme_marker(6), false);
    quorl::end_container(ctx);
}

void security_cell(quorl::Ctx& ctx, const UpdatesState& state, const Declared& d, const PackageCheck* entry,
                   const std::optional<UpgradeSuggestion>& upgrade, std::vector<Request>& asks) {
    quorl::column(ctx, cell(200));
    const bool current = entry && entry->checked == d.version;
    if (!state.check) {
        small(ctx, kDash);
    } else if (current && !entry->vulns.empty()) {
        const Vuln& first = entry->vulns.front();
        const SeverityInfo& info = severity_info(first.severity);
        quorl::BadgeOptions tag;
        tag.tone = first.severity > Severity::Moderate ? quorl::kToneDanger : quorl::kToneWarning;
        tag.icon = "";
        quorl::push_label_id(ctx, "security");
        const std::string label = std::string(info.label) + " \xC2\xB7 " + known_issues_text(entry->vulns.size());
        quorl::ButtonOptions look;
        look.variant = quorl::kButtonGhost;
        look.size = quorl::kSizeSmall;
        std::string ids;
        for (const Vuln& v : entry->vulns) ids += (ids.empty() ? "" : "\n") + v.id;
        const std::string fix = upgrade && upgrade->fixes ? "Update to " + upgrade->target + " fixes it."
                                                           : std::string("No fixed version yet.");
        const std::string tip = std::string(info.label) + ": " + std::string(info.description) + "\n" + fix + "\n\n" +
                                ids + "\n\nClick to read the full report.";
        look.tooltip = tip;
        if (quorl::button(ctx, label, std::nullopt, look)) asks.emplace_back(request::OpenReport{first.id});
        quorl::pop_id(ctx);
        small(ctx, first.id);
    } else if (state.check->osv) {
        small(ctx, "No known issues");
    } else {
        small(ctx, kDash);
    }
    quorl::end_container(ctx);
}

void actions_cell(quorl::Ctx& ctx, const UpdatesState& state, const Declared& d,
                  const std::optional<UpgradeSuggestion>& upgrade, std::vector<Request>& asks) {
    quorl::Style box = cell(160);
    box.gap = 6;
    quorl::row(ctx, box);
    quorl::fill_spacer(ctx);
    const bool busy = run_busy(state);
    const auto undo = std::find_if(state.history.rbegin(), state.history.rend(),
                                   [&](const HistoryEntry& e) { return e.eco == d.eco && e.name == d.name; });
    if (undo != state.history.rend()) {
        quorl::ButtonOptions options;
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
        if (quorl::button(ctx, "Update to " + upgrade->target, glyph(0xE04A), options))
            asks.emplace_back(request::Update{d.eco, d.name, upgrade->target});
    }
    quorl::end_container(ctx);
}

void dependency_row(quorl::Ctx& ctx, const UpdatesState& state, const Declared& d, std::vector<Request>& asks) {
    const PackageCheck* entry = check_entry(state, d.eco, d.name);
    const UpdateKind kind = entry ? update_kind(d.version, entry->latest) : UpdateKind::None;
    const auto upgrade = suggested_upgrade(state.check, d.eco, d.name, d.version);
    quorl::Style row;
    row.width = quorl::fill();
    row.height = quorl::fixed(kRowHeight);
    row.padding = 6;
    row.gap = 10;
    row.align = quorl::Align::Center;
    quorl::row(ctx, row);
    package_cell(ctx, d);
    quorl::column(ctx, cell(90));
    quorl::text(ctx, d.version.empty() ? kDash : std::string_view(d.version), 0, 12.5f, quorl::theme_marker(6), false);
    quorl::end_container(ctx);
    newest_cell(ctx, state, entry, kind);
    quorl::column(ctx, cell(120));
    if (const ChangeKindInfo* info = change_kind_info(kind)) {
        quorl::BadgeOptions badge;
        badge.tone = info->tone;
        quorl::badge(ctx, info->label, badge);
    }
    quorl::end_container(ctx);
    security_cell(ctx, state, d, entry, upgrade, asks);
    actions_cell(ctx, state, d, upgrade, asks);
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
    quorl::end_container(ctx);
}

std::string_view empty_list_message(DepsFilter filter, const UpdatesState& state, bool filter_has_entries) {
    if (filter == DepsFilter::Outdated)
        return state.check ? "Every package is at its latest version" : "Check to see which packages have a newer version";
    if (filter == DepsFilter::Vulnerable)
        return state.check ? "No known vulnerability in the declared versions"
                           : "Check to see which packages have known vulnerabilities";
    return filter_has_entries ? "No dependency matches" : "No package here";
}

}  // namespace

const ChangeKindInfo* change_kind_info(UpdateKind kind) {
    static constexpr ChangeKindInfo kKinds[] = {
        {"Bug fixes", quorl::kToneSuccess, "Fixes only: your code keeps working. Safe to update."},
        {"New features", quorl::kToneBlue, "Adds features and keeps what your code uses: it should keep working."},
        {"Big update", quorl::kToneWarning,
         "A new major version can change or remove what your code uses: it may need changes after updating."},
    };
    const auto index = static_cast<std::size_t>(kind);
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
    return kSeverities[std::min<std::size_t>(static_cast<std::size_t>(severity), 4)];
}

std::string known_issues_text(std::size_t count) {
    return count == 1 ? std::string("1 known issue") : std::to_string(count) + " known issues";
}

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

void dependencies_view(quorl::Ctx& ctx, const DepsViewInputs& in, std::string& search, std::uint8_t& filter,
                       std::vector<Request>& asks) {
    const DepsState& state = *in.state;
    const std::vector<Declared>* declared = in.declared;
    quorl::Style page;
    page.width = quorl::fill();
    page.height = quorl::fit();
    page.gap = 8;
    quorl::column(ctx, page);
    if (state.updates.run) job_log(ctx, *state.updates.run, asks);
    for (std::size_t i = 0; i < in.installs.size(); ++i) {
        quorl::push_id(ctx, static_cast<std::uint32_t>(i));
        install_row(ctx, in.installs[i], in.installs.size(), run_busy(state.updates), asks);
        quorl::pop_id(ctx);
    }
    if (!declared) {
        small(ctx, "Reading the project's manifests\xE2\x80\xA6");
    } else if (declared->empty()) {
        quorl::EmptyStateOptions empty;
        empty.description = "None of the project's manifests (package.json, Cargo.toml, pyproject.toml, "
                            "requirements.txt, go.mod, composer.json, Gemfile, pubspec.yaml) declares a package.";
        quorl::empty_state(ctx, "No dependencies", empty);
    } else {
        const std::vector<std::string> labels = deps_tab_labels(*declared, state.updates);
        std::array<std::string_view, kDepsFilters> items;
        std::array<std::vector<std::size_t>, kDepsFilters> entries;
        for (std::size_t f = 0; f < kDepsFilters; ++f) {
            entries[f] = deps_filter(static_cast<DepsFilter>(f), *declared, state.updates);
            items[f] = labels[f];
        }
        auto selected = static_cast<std::int32_t>(stored_filter(filter));
        if (quorl::option_strip(ctx, "deps-tab", items, selected)) filter = static_cast<std::uint8_t>(selected);
        const std::vector<std::size_t>& chosen = entries[static_cast<std::size_t>(stored_filter(filter))];
        quorl::TextFieldOptions field;
        field.placeholder = "Search dependencies";
        quorl::search_input(ctx, "deps-search", search, field);
        quorl::ScrollOptions scroll;
        scroll.height = quorl::fit();
        scroll.max_height = 440;
        quorl::scroll_area(ctx, quorl::id_from_label(ctx, "deps-table"), scroll);
        std::size_t shown = 0;
        for (std::size_t i : chosen) {
            if (!matches_search((*declared)[i], search)) continue;
            ++shown;
            quorl::push_id(ctx, static_cast<std::uint32_t>(i));
            dependency_row(ctx, state.updates, (*declared)[i], asks);
            quorl::pop_id(ctx);
        }
        if (shown == 0) small(ctx, empty_list_message(stored_filter(filter), state.updates, !chosen.empty()));
        quorl::end_container(ctx);
    }
    quorl::Style footer;
    footer.width = quorl::fill();
    footer.height = quorl::fit();
    footer.gap = 8;
    quorl::row(ctx, footer);
    quorl::fill_spacer(ctx);
    if (declared && !declared->empty()) {
        quorl::ButtonOptions check;
        check.tooltip = "Asks each package's registry for its newest version and OSV, the public vulnerability "
                        "database, for known issues of the declared versions: it sends the packages' names and "
                        "versions, never code";
        check.loading = state.checking;
        check.disabled = state.checking;
        if (quorl::button(ctx, state.checking ? "Checking" : "Check", glyph(0xE145), check))
            asks.emplace_back(request::CheckDependencies{});
    }
    quorl::end_container(ctx);
    quorl::end_container(ctx);
}

void dependencies_sheet(quorl::Ctx& ctx, const DepsViewInputs& in, std::string& search, std::uint8_t& filter,
                        std::vector<Request>& asks) {
    bool open = true;
    quorl::SheetOptions options;
    options.width = kSheetWidth;
    options.description = "Every package the project's manifests declare, its newest version and its known issues.";
    if (quorl::sheet(ctx, "Dependencies", open, options)) {
        dependencies_view(ctx, in, search, filter, asks);
        quorl::end_sheet(ctx);
    }
    if (!open) asks.emplace_back(request::CloseView{});
}

}  // namespace deps
