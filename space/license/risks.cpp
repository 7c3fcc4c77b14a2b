/*
 * Finds the licence groups that clash with the project's own licence and words a warning for each.
 * license_risks runs license_risk over the groups in order; that asks risk_text for the wording
 * and then drops the group unless a package in it is needed outside development. judged_class
 * supplies a project class from a report. Nothing is stored between calls.
 */
#include "space/license/risks.h"

namespace license {

namespace {

constexpr std::string_view kGplPermissive = "a GPL library in a permissive project: shipping it makes the whole program GPL";
constexpr std::string_view kAgplPermissive =
    "an AGPL library in a permissive project: shipping it makes the whole program AGPL";
constexpr std::string_view kGplClosed =
    "a GPL library in a closed project: shipping it means publishing your source under the GPL";
constexpr std::string_view kAgplClosed =
    "an AGPL library in a closed project: shipping it means publishing your source under the AGPL";
constexpr std::string_view kAgplServed =
    "AGPL in a served app: everyone who uses it over the network may ask for your source";
constexpr std::string_view kNotLicensed = "not licensed to others: its owner hasn't said you may use it";
constexpr std::string_view kNotKnown = "a license that isn't known: check what it allows before you ship";

enum class Project { Permissive, Gpl, Agpl, Closed };

// Weak copyleft counts as permissive. The default covers proprietary, unknown, local-path and
// absent licences, so a project without a usable licence is held to the closed rules.
Project kind_of(LicenseClass project) {
    switch (project) {
    case LicenseClass::Permissive:
    case LicenseClass::WeakCopyleft: return Project::Permissive;
    case LicenseClass::StrongCopyleft: return Project::Gpl;
    case LicenseClass::NetworkCopyleft: return Project::Agpl;
    default: return Project::Closed;
    }
}

}  // namespace

std::optional<std::string_view> risk_text(LicenseClass project, bool served, LicenseClass group) {
    const Project kind = kind_of(project);
    switch (group) {
    case LicenseClass::StrongCopyleft:
        if (kind == Project::Permissive) return kGplPermissive;
        if (kind == Project::Closed) return kGplClosed;
        return std::nullopt;
    case LicenseClass::NetworkCopyleft:
        // An AGPL project may hold AGPL code, served or not. Being served is tested before the
        // other kinds, so a served GPL project is warned while an unserved one falls through to no
        // risk.
        if (kind == Project::Agpl) return std::nullopt;
        if (served) return kAgplServed;
        if (kind == Project::Permissive) return kAgplPermissive;
        if (kind == Project::Closed) return kAgplClosed;
        return std::nullopt;
    // This case and the next apply whatever the project's licence is.
    case LicenseClass::Proprietary: return kNotLicensed;
    case LicenseClass::Unknown: return kNotKnown;
    default: return std::nullopt;
    }
}

std::vector<std::string> non_dev_package_names(const LicenseGroup& group) {
    std::vector<std::string> names;
    for (const DependencyLicense& package : group.packages)
        if (!package.dev) names.push_back(package.name);
    return names;
}

std::optional<LicenseRisk> license_risk(LicenseClass project, bool served, const LicenseGroup& group) {
    std::optional<std::string_view> text = risk_text(project, served, group.license_class);
    if (!text) return std::nullopt;
    std::vector<std::string> packages = non_dev_package_names(group);
    // A group with only dev packages is no risk, as they are not needed in what ships.
    if (packages.empty()) return std::nullopt;
    return LicenseRisk{group.license, std::string(*text), std::move(packages)};
}

std::vector<LicenseRisk> license_risks(LicenseClass project, bool served, const std::vector<LicenseGroup>& groups) {
    std::vector<LicenseRisk> risks;
    for (const LicenseGroup& group : groups)
        if (auto risk = license_risk(project, served, group)) risks.push_back(std::move(*risk));
    return risks;
}

// A licence that is absent, or present but not classified, is judged as proprietary, which kind_of
// then treats as closed.
LicenseClass judged_class(const LicenseReport& report) {
    if (!report.license) return LicenseClass::Proprietary;
    switch (report.license_class) {
    case LicenseClass::Unknown:
    case LicenseClass::LocalPath:
    case LicenseClass::None: return LicenseClass::Proprietary;
    default: return report.license_class;
    }
}

}  // namespace license
