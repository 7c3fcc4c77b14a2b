#include "space/deps/upgrade.h"

#include <algorithm>

#include "space/deps/version.h"

namespace deps {

UpdateKind update_kind(std::string_view current, std::string_view target) {
    const auto from = requirement_base_version(current);
    const auto to = parse_release_version(target);
    if (!from || !to) return UpdateKind::None;
    const std::size_t length = std::max(from->size(), to->size());
    std::size_t differs = length;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint64_t a = i < from->size() ? (*from)[i] : 0;
        const std::uint64_t b = i < to->size() ? (*to)[i] : 0;
        if (a == b) continue;
        if (b < a) return UpdateKind::None;
        differs = i;
        break;
    }
    if (differs == length) return UpdateKind::None;
    std::size_t leading = 2;
    if (!from->empty() && (*from)[0] != 0)
        leading = 0;
    else if (from->size() > 1 && (*from)[1] != 0)
        leading = 1;
    if (differs <= leading) return UpdateKind::Major;
    return differs == 1 ? UpdateKind::Minor : UpdateKind::Patch;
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
            if (fixed.empty() || compare_versions(fixed, vuln.fixed) != 1) fixed = vuln.fixed;
        }
    UpgradeSuggestion suggestion;
    if (!fixed.empty()) {
        const bool fix_unreleased = !latest.empty() && compare_versions(fixed, latest) == 1;
        suggestion.target = fix_unreleased ? latest : fixed;
        suggestion.fixes = !fix_unreleased;
    } else if (!latest.empty()) {
        suggestion.target = latest;
        // The latest fixes what is known only when nothing known needs fixing.
        suggestion.fixes = false;
    } else {
        return std::nullopt;
    }
    suggestion.kind = update_kind(current, suggestion.target);
    if (suggestion.kind == UpdateKind::None) return std::nullopt;
    return suggestion;
}

}  // namespace deps
