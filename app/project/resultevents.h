#pragma once
// The App events that report the project tools' work: Git, services, API
// checks, dependency jobs, local Postgres, the database editor and the
// project scan. Each names the project folder it was started for.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "space/checks/results.h"
#include "space/db/results.h"
#include "space/deps/results.h"
#include "space/git/results.h"
#include "space/linux/pack.h"
#include "space/pg/results.h"
#include "space/scan/result.h"
#include "space/scan/state.h"
#include "space/services/results.h"
#include "space/services/service.h"
#include "space/tasks/board.h"
#include "space/tasks/issues.h"

namespace app {

struct ChecksDone {
    std::string project;
    std::uint64_t run = 0;
    bool final = false;  // the run has ended; else one step's progress
    checks::ChecksTally tally;
};
struct DependencyCheckDone {
    std::string project;
    std::expected<deps::CheckSummary, std::string> outcome;
};
struct DependencyUpdateDone {
    std::string project;
    deps::UpdateJob job = deps::UpdateJob::Update;
    deps::UpdateOutcome outcome = deps::UpdateOutcome::Succeeded;
    std::string package;
};
struct PostgresInstallProgress {
    std::string line;
};
struct PostgresInstallFinished {
    std::expected<std::string, std::string> outcome;  // the installed version
};
struct PostgresCopyFinished {
    std::expected<void, std::string> outcome;
};
struct PostgresJobDone {
    std::string project;
    std::uint64_t service = 0;
    std::variant<PostgresInstallProgress, PostgresInstallFinished, PostgresCopyFinished> job;
};
struct DbEditorJobDone {
    std::string project;
    db::EditorJobOutcome outcome;
};
// One step of the project scan of that id: its lists, its routes, or that
// it has finished.
struct ProjectScanDone {
    std::string project;
    std::uint64_t scan_id = 0;
    scan::ScanEvent event;
};
// The project's file index, listed for the read of that serial number.
struct FileIndexDone {
    std::string project;
    std::uint64_t serial = 0;
    scan::FileIndex index;
};
struct DependencyListDone {
    std::string project;
    std::optional<deps::DependencyList> list;
};
struct CodeMapDone {
    std::string project;
    tasks::CodeMapScan scan;
};
struct IssuesDone {
    std::string project;
    tasks::IssuesState state;
};
struct LicenceScanDone {
    std::string project;
    deps::LicenceReport report;
};

// The Linux pack's feature check result and its workers' results; the pack
// belongs to the machine, not to a project.
struct PackPoll {
    pack::FeatureCheck status;
};
struct PackJobDone {
    pack::PackResult result;
};

}  // namespace app
