#pragma once
// The small one-step actions of the agent area and the Workstation: the
// index task, saving the crew, the Workstation's columns, GitHub set-up's
// fallback, and the project's database address.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "space/agents/crew.h"
#include "space/agents/notice.h"

namespace agents {

inline constexpr std::string_view kIndexTaskText =
    "Write index.md at the project's root: the project's structure and what lives where, short enough to read in "
    "a minute, so every agent can find its way.";
// What the views show once the index task is in the backlog.
JobNotice index_task_added();

// Writes agents.json; the notice to show when that failed.
std::optional<JobNotice> save_agents(const Crew& crew, std::string_view project);

// The largest env file that is read.
inline constexpr std::size_t kMaxEnvFileBytes = 1024 * 1024;
// The value of `name` in the env file at `path` of `project`: the first line
// that names it, without "export ", quotes and an inline " #" comment.
// Nothing when the project reader refuses the file (a link that leads out).
std::optional<std::string> env_file_value(std::string_view project, std::string_view path, std::string_view name);
bool is_postgres_url(std::string_view url);
// The project's database address for a process row that is not the
// program's own Postgres: the row's address when it is a Postgres one, else
// DATABASE_URL from the project's .env when it is one.
std::optional<std::string> database_url_for(const std::optional<std::string>& item_url, std::string_view project);

}  // namespace agents
