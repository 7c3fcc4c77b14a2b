#pragma once
// The licence groups that are a problem for this project, each with the
// sentence that says why and the names of the shipped (not development
// only) packages concerned.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/license/classify.h"
#include "space/license/scan.h"

namespace license {

struct LicenseRisk {
    std::string license;
    std::string text;
    std::vector<std::string> packages;  // never empty
    bool operator==(const LicenseRisk&) const = default;
};

// The risk sentence of a group's class in a project of that class (a
// project without a licence passes Proprietary); nothing when there is none.
std::optional<std::string_view> risk_text(LicenseClass project, bool served, LicenseClass group);

std::vector<std::string> non_dev_package_names(const LicenseGroup& group);
std::optional<LicenseRisk> license_risk(LicenseClass project, bool served, const LicenseGroup& group);
std::vector<LicenseRisk> license_risks(LicenseClass project, bool served, const std::vector<LicenseGroup>& groups);

// The class the risks judge a project by: one without a licence, of an
// unknown licence or a local path counts as closed.
LicenseClass judged_class(const LicenseReport& report);

}  // namespace license
