/*
 * Builds and writes the edits that point a coding agent at tessaloo. A plan holds the target's
 * full path, the text to preview and the file's whole new text, so planning has to read the
 * current file first. JSON targets are parsed, changed and written out again, while Markdown and
 * TOML targets get a block appended at the end. Writing makes a fresh plan, checks where its
 * target really lies, and only then replaces the file.
 */
#include "space/eco/writer.h"

#include <algorithm>
#include <filesystem>

#include "core/file.h"
#include "core/json.h"
#include "core/path.h"
#include "core/realpath.h"
#include "core/toml.h"
#include "plat/paths.h"

namespace eco {

namespace fs = std::filesystem;

namespace {

// 8u << 20 is 8,388,608 bytes (8 MiB), passed to read_file as the limit for a target.
constexpr std::size_t kMaxTargetBytes = 8u << 20;

std::string join(std::string_view folder, std::string_view name) {
    return core::path_to_utf8(core::path_from_utf8(folder) / core::path_from_utf8(name));
}

std::string unreadable(std::string_view path) { return std::string(path) + " could not be read, so it was left alone"; }

// The target's text: empty when missing; none when it cannot be read or is not UTF-8.
std::expected<std::string, std::string> target_text(const std::string& path) {
    auto bytes = core::read_file(path, kMaxTargetBytes);
    if (!bytes) {
        // A missing file counts as empty text, so the plan creates it. Other read errors must stop
        // here: treated as empty, they would lead to a plan that replaces the user's file with the
        // addition alone.
        if (bytes.error().missing) return std::string();
        return std::unexpected(unreadable(path));
    }
    if (!core::is_utf8(*bytes)) return std::unexpected(unreadable(path));
    return std::move(*bytes);
}

// The text opens with a newline on purpose: append_to_file_text turns it into a blank line before
// the heading, or drops it when the file is new. The program path stands in double quotes so that
// a path with spaces stays one word in a shell.
std::string quiet_section(std::string_view program) {
    const std::string p(program);
    return "\n## Tests and builds (tessaloo's quiet runner)\n\nRun tests and builds through `\"" + p +
           "\" run <command>`, for example `\"" + p +
           "\" run cargo test`. It prints only the failures, the first error and a one-line summary; the full log is "
           "kept in `.tessaloo/logs/`.\n";
}

constexpr std::string_view kBriefLine =
    "\nRead `.tessaloo/brief.md` before exploring the repository: tessaloo keeps it current with the project's apps, "
    "routes and folders.\n";

std::expected<PlannedChange, std::string> plan_mcp_json(std::string_view project, std::string_view program) {
    const std::string target = join(project, ".mcp.json");
    auto text = target_text(target);
    if (!text) return std::unexpected(text.error());
    core::Json root = core::Json::object();
    // Only a missing or zero-length file starts from an empty object. Other content must parse to
    // a JSON object, or the plan fails and the file keeps its text.
    if (!text->empty()) {
        auto parsed = core::json_parse(*text);
        if (!parsed || !parsed->is_object()) return std::unexpected(target + " is not a JSON object; fix it first");
        root = std::move(*parsed);
    }
    // An existing mcpServers object is reused, so servers the user listed there stay in the
    // output. If the key holds another kind of value, the plan is refused instead of overwriting
    // it.
    core::Json* servers = core::json_entry_or_insert(root, "mcpServers", core::Json::object());
    if (!servers || !servers->is_object()) return std::unexpected(std::string("mcpServers is not an object"));
    core::Json entry = core::Json::object();
    entry.set("command", core::Json::string(program));
    core::Json args = core::Json::array();
    args.push(core::Json::string("mcp"));
    entry.set("args", std::move(args));
    core::Json env = core::Json::object();
    env.set("TESSALOO_PROJECT", core::Json::string(project));
    entry.set("env", std::move(env));
    servers->set("tessaloo", std::move(entry));
    std::string out;
    core::json_write_value(root, 0, out);
    out += '\n';
    // The preview and the new text are the same here, because the whole document is serialized
    // again and not just the added entry.
    return PlannedChange{target, out, out};
}

// Gives the path with its links followed, or none when that fails. Relative paths are taken from
// the process's current folder. AfterLinks matters for "..": after a link, it means the parent of
// the link's destination, not of the link.
std::optional<fs::path> real(std::string_view path) {
    auto resolved = core::real_path(core::path_from_utf8(path), fs::current_path(), core::DotDot::AfterLinks);
    if (!resolved) return std::nullopt;
    return *resolved;
}

}  // namespace

std::string own_exe_path() {
    std::string path = plat::program_path();
    return path.empty() ? std::string("tessaloo") : path;
}

std::string toml_path_string(std::string_view path) {
    bool plain = true;
    // Single-quoted TOML strings have no escapes, so the backslashes in C:\bin\tessaloo.exe can
    // stay as they are. For the same reason a quote or control character cannot go in one, and
    // toml_quote takes over. The unsigned char keeps UTF-8 bytes from 0x80 up from comparing as
    // negative, which would fail the >= 0x20 test.
    for (unsigned char c : path) plain = plain && c != '\'' && c >= 0x20 && c != 0x7f;
    if (plain) return "'" + std::string(path) + "'";
    return core::toml_quote(path);
}

PlannedChange append_to_file_text(std::string target, std::string_view existing, std::string_view addition) {
    std::string_view shown = addition;
    while (!shown.empty() && shown.front() == '\n') shown.remove_prefix(1);
    // The preview leaves out the leading newlines, which only serve as spacing after earlier text.
    PlannedChange change{std::move(target), std::string(shown), {}};
    if (existing.empty()) {
        change.text = change.shown;
    } else {
        change.text = std::string(existing);
        // A last line without a line end is closed first, or the addition would begin on that same
        // line. For example, "a" plus "\nb\n" gives "a\n\nb\n", while an empty file gives just
        // "b\n".
        if (!existing.ends_with('\n')) change.text += '\n';
        change.text += addition;
    }
    return change;
}

std::expected<PlannedChange, std::string> plan_measure_change(Measure measure, AgentKind agent, std::string_view project,
                                                              std::string_view program,
                                                              const std::optional<std::string>& codex_home) {
    if (measure == Measure::code_map) {
        if (agent == AgentKind::claude) return plan_mcp_json(project, program);
        // Only this combination needs Codex's home; the other plans write under the project and
        // ignore codex_home.
        if (!codex_home) return std::unexpected(std::string("Codex's home folder was not found"));
        const std::string target = join(*codex_home, "config.toml");
        auto text = target_text(target);
        if (!text) return std::unexpected(text.error());
        // The block starts with its own table header, so it can follow whatever table the file
        // ended in without its keys falling into that table.
        const std::string addition = "\n[mcp_servers.tessaloo]\ncommand = " + toml_path_string(program) + "\nargs = [\"mcp\"]\n";
        return append_to_file_text(target, *text, addition);
    }
    const std::string target = join(project, agent == AgentKind::claude ? "CLAUDE.md" : "AGENTS.md");
    auto text = target_text(target);
    if (!text) return std::unexpected(text.error());
    return append_to_file_text(target, *text, measure == Measure::quiet_runner ? quiet_section(program) : std::string(kBriefLine));
}

bool target_is_allowed(std::string_view target, std::string_view project, const std::optional<std::string>& codex_home) {
    // Both sides are compared after links are resolved. A link inside the project that leads
    // elsewhere is therefore judged by its destination, and a target that cannot be resolved is
    // refused.
    const auto place = real(target);
    if (!place) return false;
    if (const auto folder = real(project); folder && core::path_is_inside(*place, *folder)) return true;
    if (codex_home)
        if (const auto folder = real(*codex_home); folder && core::path_is_inside(*place, *folder)) return true;
    return false;
}

std::string shown_target(std::string_view target, std::string_view project) {
    const fs::path path = core::path_from_utf8(target);
    const fs::path folder = core::path_from_utf8(project);
    const fs::path relative = path.lexically_relative(folder);
    // The relative path is empty when the two have no common root, such as different drives, and
    // starts with ".." when the target lies elsewhere. Both cases show the full path: /p/CLAUDE.md
    // in project /p shows as CLAUDE.md, but /h/config.toml stays whole.
    if (relative.empty() || relative.native().starts_with(fs::path("..").native())) return std::string(target);
    std::string shown = core::path_to_utf8(relative);
    std::ranges::replace(shown, '\\', '/');
    return shown;
}

std::expected<std::string, std::string> write_measure_change(Measure measure, AgentKind agent, std::string_view project,
                                                             std::string_view program,
                                                             const std::optional<std::string>& codex_home) {
    auto plan = plan_measure_change(measure, agent, project, program, codex_home);
    if (!plan) return std::unexpected(plan.error());
    // This has to stay between planning and writing: planning only joins names to folders, and
    // this is where links are followed to see where the file would land.
    if (!target_is_allowed(plan->target, project, codex_home))
        return std::unexpected(std::string(kOutsideProject) + ": " + plan->target);
    if (auto written = core::write_file_atomic(plan->target, plan->text, core::NewFileAccess::usual); !written)
        return std::unexpected(written.error());
    return plan->target;
}

}  // namespace eco
