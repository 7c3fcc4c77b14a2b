#pragma once
// What the dependency jobs report to the window. Each names the project
// folder it was started for.

#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "space/deps/check.h"
#include "space/deps/results.h"
#include "space/deps/run.h"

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

// The whole result of a check the user asked for.
struct CheckFinished {
    std::string project;
    std::expected<DepsCheck, std::string> outcome;
};

using Event =
    std::variant<DependencyCheckDone, DependencyUpdateDone, DependencyListDone, LicenceScanDone, CheckFinished, RunEvent>;

}  // namespace deps
