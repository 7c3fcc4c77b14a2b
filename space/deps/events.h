#pragma once
// What the dependency jobs report to the window. Each names the project
// folder it was started for.

#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "space/deps/results.h"

namespace deps {

struct DependencyCheckDone {
    std::string project;
    std::expected<CheckSummary, std::string> outcome;
};
struct DependencyUpdateDone {
    std::string project;
    UpdateJob job = UpdateJob::Update;
    UpdateOutcome outcome = UpdateOutcome::Succeeded;
    std::string package;
};
struct DependencyListDone {
    std::string project;
    std::optional<DependencyList> list;
};
struct LicenceScanDone {
    std::string project;
    LicenceReport report;
};

using Event = std::variant<DependencyCheckDone, DependencyUpdateDone, DependencyListDone, LicenceScanDone>;

}  // namespace deps
