#pragma once
// `tessaloo run <word>…`: runs a test or build command for a coding agent
// and hands the agent only what matters of its output (the failing lines,
// the first error and one summary line) while the whole output goes to a log
// in the project's `.tessaloo/logs/`. Each run appends what it saved to the
// project's Eco ledger.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eco {

inline constexpr std::size_t kMaxFailingLines = 40;
inline constexpr std::size_t kKeptRunLogs = 20;

struct QuietRun {
    std::string shown;  // what the agent is handed
    int exit_code = 0;
};

// TESSALOO_PROJECT when set, else the nearest folder up from `folder` that
// holds a `.tessaloo` folder; none when there is none.
std::optional<std::string> find_run_project(std::string_view folder);

// What to hand over of a run's whole output.
// `lines` is the whole output's count when `output` holds only its start.
std::string quiet_summary(std::string_view command, std::string_view output, int exit_code, std::string_view log_name,
                          std::optional<std::size_t> lines = std::nullopt);

// Runs `words` as an argument vector (no shell) in the current folder.
QuietRun quiet_run(const std::vector<std::string>& words, const std::optional<std::string>& project, std::uint64_t now);

// The ledger line of one saving, appended in one write.
bool append_ledger_line(std::string_view project, std::uint64_t now, std::string_view kind, std::uint64_t full,
                        std::uint64_t sent);

}  // namespace eco
