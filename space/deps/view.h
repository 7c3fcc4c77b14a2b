#pragma once
// The Dependencies view: a sheet listing every declared package with the
// version its manifest asks for, the newest its registry reported, what an
// update changes and its known vulnerabilities, with Update and Undo, the
// running job's log, and Check. It changes nothing itself: what the user
// asks comes back as requests.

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
// The filter tabs' labels, "All · 1,234", one per filter in order, with
// the number of entries each keeps.
std::vector<std::string> deps_tab_labels(const std::vector<Declared>& declared, const UpdatesState& state);
// A stored byte past the five filters reads as Other.
DepsFilter stored_filter(std::uint8_t byte);
// Whether the search text (trimmed, any case) is in the name, the manifest
// or the ecosystem word.
bool matches_search(const Declared& declared, std::string_view search);

// The package's entry of the last check: the first of its ecosystem and name.
const PackageCheck* check_entry(const UpdatesState& state, std::string_view eco, std::string_view name);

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

struct DepsViewInputs {
    const DepsState* state = nullptr;
    const std::vector<Declared>* declared = nullptr;  // none while the manifests are read
    std::vector<InstallNeed> installs;
};

void dependencies_view(quorl::Ctx& ctx, const DepsViewInputs& in, std::string& search, std::uint8_t& filter,
                       std::vector<Request>& asks);
// The view in its sheet; closing the sheet asks CloseView.
void dependencies_sheet(quorl::Ctx& ctx, const DepsViewInputs& in, std::string& search, std::uint8_t& filter,
                        std::vector<Request>& asks);

}  // namespace deps
