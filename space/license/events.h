#pragma once
// What the licence scan reports to the window: one report for the project
// folder and the project scan it followed.

#include <cstdint>
#include <string>
#include <variant>

#include "space/license/scan.h"

namespace license {

struct LicenseScanDone {
    std::string project;
    std::uint64_t tag = 0;  // the id of the project scan that started it
    LicenseReport report;
};

using Event = std::variant<LicenseScanDone>;

}  // namespace license
