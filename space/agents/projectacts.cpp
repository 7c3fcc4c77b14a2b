/*
 * Builds the notices for a queued index task and for a crew that could not be saved, and looks up
 * a project's Postgres address. The address lookup is a chain: an item's own URL wins when it has
 * a Postgres scheme, otherwise the project's `.env` is read and its value has to pass the same
 * scheme test. Nothing is kept here between calls.
 */
#include "space/agents/projectacts.h"

#include "core/file.h"
#include "core/path.h"
#include "core/projectfile.h"
#include "core/text.h"

namespace agents {

JobNotice index_task_added() {
    return {NoticeKind::Information, "Task added", "Run it from the Workstation's backlog: an agent writes index.md."};
}

std::optional<JobNotice> save_agents(const Crew& crew, std::string_view project) {
    if (auto saved = save_crew(crew, project); !saved) return crew_not_saved(project, saved.error());
    return std::nullopt;
}

std::optional<std::string> env_file_value(std::string_view project, std::string_view path, std::string_view name) {
    auto bytes = core::read_project_file(project, path, kMaxEnvFileBytes);
    if (!bytes) return std::nullopt;
    std::string_view rest = *bytes;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // The trim below takes spaces and tabs, so the CR of a CR LF file has to go first.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = core::trim(line, core::space_and_tab);
        if (line.starts_with("export ")) line.remove_prefix(7);
        if (line.starts_with('#')) continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || core::trim(line.substr(0, equals), core::space_and_tab) != name) continue;
        std::string_view value = core::trim(line.substr(equals + 1), core::space_and_tab);
        // The cut needs the space before the hash: `"x" # note` gives `x`, while `p#1` stays
        // whole. With no match `find` returns npos and `substr` keeps everything.
        value = core::trim(value.substr(0, value.find(" #")), core::space_and_tab);
        return std::string(core::strip_quotes(value));
    }
    return std::nullopt;
}

bool is_postgres_url(std::string_view url) { return url.starts_with("postgres://") || url.starts_with("postgresql://"); }

std::optional<std::string> database_url_for(const std::optional<std::string>& item_url, std::string_view project) {
    if (item_url && is_postgres_url(*item_url)) return item_url;
    std::optional<std::string> value =
        env_file_value(project, core::path_to_utf8(core::path_from_utf8(project) / ".env"), "DATABASE_URL");
    if (value && is_postgres_url(*value)) return value;
    return std::nullopt;
}

}  // namespace agents
