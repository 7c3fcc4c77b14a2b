#pragma once
// What a local Postgres job reports to the window: the install's progress
// and end, or a data copy's end, for one service of one project.

#include <cstdint>
#include <expected>
#include <string>
#include <variant>

namespace pg {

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

using Event = std::variant<PostgresJobDone>;

}  // namespace pg
