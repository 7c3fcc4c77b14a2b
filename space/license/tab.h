#pragma once
// The "License" tab of the vaults card: the project's own licence, the
// risks its dependencies' licences bring, the dependencies grouped by
// licence, and the ecosystems whose licences were not read. It only draws
// the licence report; it raises nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "space/license/risks.h"
#include "space/license/scan.h"
#include "ui/quorl.h"

namespace license {

// "a, b, c and 2 more".
std::string name_list(const std::vector<std::string>& names);
// The licence row's tooltip: its packages, and how many are only for development.
std::string group_tooltip(const LicenseGroup& group);
// "Go: 1 package, couldn't be read offline".
std::string unread_text(const UnreadEcosystem& unread);
std::string_view ecosystem_display_name(std::string_view ecosystem);

// The packages of all risks, which the tab's label counts.
std::uint64_t risk_package_count(const LicenseReport& report, bool served);

// Draws the tab; `report` is null until the licence scan is back.
void license_tab(quorl::Ctx& ctx, const LicenseReport* report, bool served);

}  // namespace license
