#pragma once
// The Dependencies view: a sheet listing every declared package with the
// version its manifest asks for, the newest its registry reported, what an
// update changes and its known vulnerabilities, with Update and Undo, the
// running job's log, and Check. It changes nothing itself: what the user
// asks comes back as requests.

#include <optional>
#include <string_view>
#include <vector>

#include "space/deps/depsstate.h"
#include "space/deps/jobs.h"
#include "space/deps/requests.h"
#include "space/deps/upgrade.h"
#include "ui/quorl.h"

namespace deps {

struct ChangeKindInfo {
    std::string_view label;
    std::uint8_t tone;
    std::string_view tooltip;
};
// Nothing for UpdateKind::None.
const ChangeKindInfo* change_kind_info(UpdateKind kind);

struct SeverityInfo {
    std::string_view label;
    std::string_view description;
};
const SeverityInfo& severity_info(Severity severity);
// "1 known issue", "{n} known issues".
std::string known_issues_text(std::size_t count);

enum class DepsFilter : std::uint8_t { Other, DevTools, All, Outdated, Vulnerable };
inline constexpr std::size_t kDepsFilters = 5;
std::string_view deps_filter_label(DepsFilter filter);
// The entries of a filter, before the search, as indexes into `declared`.
// Outdated and Vulnerable are empty while there is no check result.
std::vector<std::size_t> deps_filter(DepsFilter filter, const std::vector<Declared>& declared, const UpdatesState& state);
// A stored byte past the five filters reads as Other.
DepsFilter stored_filter(std::uint8_t byte);
// Whether the search text (trimmed, any case) is in the name, the manifest
// or the ecosystem word.
bool matches_search(const Declared& declared, std::string_view search);
// Whether the package's entry of the last check has a newest version that is
// an update of the declared one; false before any check.
bool has_newer_version(const UpdatesState& state, const Declared& declared);
// Whether the package's entry of the last check was made at the declared
// version and lists a vulnerability; an upgraded package no longer counts.
bool has_known_vulnerability(const UpdatesState& state, const Declared& declared);
inline constexpr std::string_view kVulnerabilitiesNotChecked =
    "Vulnerabilities not checked: the advisory service did not answer";
// The Vulnerable segment's label until then, before any check too, in
// place of a count.
inline constexpr std::string_view kVulnerableNotCheckedTab = "Vulnerable \xC2\xB7 not checked";
// Whether the last check's vulnerability lookup answered; a count of
// vulnerable packages means nothing until it has.
bool vulnerabilities_checked(const UpdatesState& state);
// "Outdated · 1,234": a filter's segment label.
std::string filter_tab_label(DepsFilter filter, std::size_t count);
// The filter shown: Outdated and Vulnerable read as Other while there is no
// dependency record yet, and a byte past the five filters as Other.
DepsFilter shown_filter(std::uint8_t byte, bool has_record);
// The list's height for the entries of the chosen filter before the search:
// table rows of 52 with a record, else plain rows of 32, counting at least 3.
float list_height(std::size_t entries, bool has_record);

// The package's entry of the last check: the first of its ecosystem and name.
const PackageCheck* check_entry(const UpdatesState& state, std::string_view eco, std::string_view name);

// The hint over the Newest column's dash: before any check, or when the
// registry gave no newest version; none where the column shows a version.
std::optional<std::string_view> newest_dash_hint(const UpdatesState& state, const PackageCheck* entry, UpdateKind kind);

// An app of the project whose dependencies are not installed, as the scan
// found it.
struct InstallNeed {
    std::string name;  // its folder, else its framework; empty for the project
    std::string why;
    std::string command;
    std::string folder;  // where the command runs, relative; empty for the root
};

// "{why}. Install runs {command} in {folder}.", the root named "the project's folder".
std::string install_need_text(const InstallNeed& need);

// A package by its ecosystem word and name.
struct PackageKey {
    std::string eco;
    std::string name;
};
// Whether the scan found the declared package missing from its install folder.
bool is_missing(const std::vector<PackageKey>& not_installed, const Declared& declared);

struct DepsViewInputs {
    const DepsState* state = nullptr;                 // none until the dependencies were first read
    const std::vector<Declared>* declared = nullptr;  // none while the manifests are read
    std::vector<InstallNeed> installs;
    std::vector<PackageKey> not_installed;  // declared, but not in their install folders
    std::string summary;      // "3 declared: 2 npm · 1 PyPI", the Stack card's words for the list
    std::string checked_ago;  // "just now", "5 minutes ago": when the last check ran
};

// The card's subtitle: the summary, then whether a check runs, has not run
// yet, or what the last one found ("Checked just now: 2 outdated · 1 vulnerable").
std::string dependencies_subtitle(const DepsViewInputs& in);

// The table body: one row per chosen entry, its index the row's id; while
// `busy` its Update and Undo are disabled.
void table_body(quorl::Ctx& ctx, const UpdatesState& state, const std::vector<Declared>& declared,
                const std::vector<std::size_t>& rows, const std::vector<PackageKey>& not_installed, bool busy,
                float height, std::vector<Request>& asks);
// A text over a muted detail.
void cell_text_pair(quorl::Ctx& ctx, std::string_view text, float size, std::string_view detail);
// A caption over a link; whether the link was clicked this frame.
bool cell_caption_link(quorl::Ctx& ctx, std::string_view caption, std::uint8_t caption_palette,
                       std::string_view tooltip, std::string_view link);

// Draws the view; true when its "Stack" button was pressed.
bool dependencies_view(quorl::Ctx& ctx, const DepsViewInputs& in, std::string& search, std::uint8_t& filter,
                       std::vector<Request>& asks);
// The view in its card; closing the card asks CloseView, its "Stack" button
// asks ShowStack and gives true, for the caller to open the Stack card.
bool dependencies_sheet(quorl::Ctx& ctx, const DepsViewInputs& in, std::string& search, std::uint8_t& filter,
                        std::vector<Request>& asks);

}  // namespace deps
