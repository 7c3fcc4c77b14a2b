/*
 * Measures the step between two versions and picks the version a package is offered.
 * suggested_upgrade looks the package up in the last check, chooses a target from its known fixes
 * or its latest release, and hands that target to update_kind together with the text
 * current_version returns. A target that update_kind does not find newer yields no suggestion at
 * all. Nothing is stored between calls: the results follow from the arguments alone.
 */
#include "space/deps/upgrade.h"

#include <algorithm>

#include "space/deps/version.h"

namespace deps {

UpdateKind update_kind(std::string_view current, std::string_view target, std::string_view eco) {
    const auto from = requirement_version(current, eco);
    const auto to = release_version(target, eco);
    if (!from || !to) return UpdateKind::None;
    // A new epoch renumbers the releases: any step into it is a major one.
    if (to->epoch != from->epoch) return to->epoch > from->epoch ? UpdateKind::Major : UpdateKind::None;
    const ReleaseVersion& a = from->release;
    const ReleaseVersion& b = to->release;
    const std::size_t length = std::max(a.size(), b.size());
    // `differs` is the first position where the numbers part, with missing ones read as 0; it
    // stays at `length` when they are all equal, as for 1.2 and 1.2.0.
    std::size_t differs = length;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint64_t x = i < a.size() ? a[i] : 0;
        const std::uint64_t y = i < b.size() ? b[i] : 0;
        if (x == y) continue;
        if (y < x) return UpdateKind::None;
        differs = i;
        break;
    }
    if (differs == length) {
        // A post-release of the same release is the smallest step there is.
        if (!from->prerelease) return to->post > from->post ? UpdateKind::Patch : UpdateKind::None;
        // The release of the current pre-release: the step is the one that
        // release makes (2.0.0 a major one, 1.2.0 a minor one).
        differs = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != 0) differs = i;
    }
    // Position of the number that counts as the major one. 1.4.0 to 1.6.0 has differs 1 and
    // leading 0, a minor step; 0.3.1 to 0.4.0 has 1 and 1, a major one.
    std::size_t leading = 2;
    if (!a.empty() && a[0] != 0)
        leading = 0;
    else if (a.size() > 1 && a[1] != 0)
        leading = 1;
    if (differs <= leading) return UpdateKind::Major;
    return differs == 1 ? UpdateKind::Minor : UpdateKind::Patch;
}

std::string_view current_version(const PackageCheck* entry, std::string_view requirement) {
    // The returned view points into `entry` or into the caller's `requirement`, so it must not
    // outlive either.
    if (entry && !entry->allowed.empty() && entry->checked == requirement) return entry->allowed;
    return requirement;
}

std::optional<UpgradeSuggestion> suggested_upgrade(const std::optional<DepsCheck>& check, std::string_view eco,
                                                   std::string_view name, std::string_view current) {
    if (!check) return std::nullopt;
    const auto entry = std::find_if(check->entries.begin(), check->entries.end(),
                                    [&](const PackageCheck& e) { return e.eco == eco && e.name == name; });
    if (entry == check->entries.end()) return std::nullopt;
    const std::string& latest = entry->latest;
    std::string fixed;
    if (entry->checked == current)
        for (const Vuln& vuln : entry->vulns) {
            if (vuln.fixed.empty()) continue;
            // One upgrade has to cover all the vulnerabilities, so the highest fix wins: 1.2.5 and
            // 1.3.0 give 1.3.0.
            if (fixed.empty() || compare_releases(fixed, vuln.fixed, eco) != 1) fixed = vuln.fixed;
        }
    UpgradeSuggestion suggestion;
    if (!fixed.empty()) {
        const bool fix_unreleased = !latest.empty() && compare_releases(fixed, latest, eco) == 1;
        suggestion.target = fix_unreleased ? latest : fixed;
        suggestion.fixes = !fix_unreleased;
    } else if (!latest.empty()) {
        suggestion.target = latest;
        // The latest fixes what is known only when nothing known needs fixing.
        suggestion.fixes = false;
    } else {
        return std::nullopt;
    }
    suggestion.kind = update_kind(current_version(&*entry, current), suggestion.target, eco);
    if (suggestion.kind == UpdateKind::None) return std::nullopt;
    return suggestion;
}

}  // namespace deps
