#pragma once
// The project's dependency list with its licence report, and what the
// dependency jobs (check, install, rollback, update) tell the user.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/toast.h"

namespace deps {

struct LicenceReport {
    std::vector<std::pair<std::string, std::string>> licences;  // package, licence
    friend bool operator==(const LicenceReport&, const LicenceReport&) = default;
};

struct DependencyList {
    std::vector<std::string> packages;
    std::optional<LicenceReport> licences;
    friend bool operator==(const DependencyList&, const DependencyList&) = default;
};

// A new list takes over the stored list's licence report.
void replace_dependency_list(std::optional<DependencyList>& stored, std::optional<DependencyList> fresh);
// A report with no list to hang on is dropped; false then.
bool apply_licence_report(std::optional<DependencyList>& stored, LicenceReport report);

// A dependency check that ran: how many packages their registries did not
// answer for, and whether the vulnerability service answered.
struct CheckSummary {
    std::uint64_t unanswered = 0;
    bool vulnerabilities_answered = true;
};

inline constexpr std::string_view vulnerability_service = "OSV";

std::optional<core::Toast> dependency_check_toast(const std::expected<CheckSummary, std::string>& outcome);

enum class UpdateJob : std::uint8_t { Install, Rollback, Update };
enum class UpdateOutcome : std::uint8_t {
    Succeeded,
    Failed,
    FilesBackReinstallFailed,  // a rollback whose files came back but not its packages
};
core::Toast update_finished_toast(UpdateJob job, UpdateOutcome outcome, const std::string& package);

}  // namespace deps
