#pragma once
// How big a step an upgrade is, and which version a package is offered:
// the smallest that removes every known vulnerability, else the latest.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "space/deps/check.h"

namespace deps {

enum class UpdateKind : std::uint8_t { Patch = 0, Minor = 1, Major = 2, None = 255 };

// The step from the version a requirement is based on to `target`, in the
// order of the ecosystem `eco`; None when the target is not newer or either
// side does not read. For 0.x the second number counts as the major one,
// for 0.0.x the third.
UpdateKind update_kind(std::string_view current, std::string_view target, std::string_view eco);

// The version shown as current while nothing says which one is
// installed: the newest published version the requirement allows, once the
// check found it for this very requirement; until then the requirement.
std::string_view current_version(const PackageCheck* entry, std::string_view requirement);

struct UpgradeSuggestion {
    std::string target;
    UpdateKind kind = UpdateKind::Patch;  // never None
    // The target is at or past every known fix. A latest release offered
    // while a fix is still unreleased is no fix.
    bool fixes = false;
    friend bool operator==(const UpgradeSuggestion&, const UpgradeSuggestion&) = default;
};

std::optional<UpgradeSuggestion> suggested_upgrade(const std::optional<DepsCheck>& check, std::string_view eco,
                                                   std::string_view name, std::string_view current);

}  // namespace deps
