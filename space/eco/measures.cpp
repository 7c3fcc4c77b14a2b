/*
 * Gathers what is in place for a project by reading its instruction files, MCP settings and
 * savings ledger, plus files in the agents' home folders, into one status record. check_measures
 * drives it: file text comes through read_utf8_or_empty, so a missing file and an empty one look
 * the same and no read error reaches the caller. The ledger text goes on to read_eco_ledger, which
 * sums the entries of the past week. Nothing is written and no state is kept between calls.
 */
#include "space/eco/measures.h"

#include <filesystem>

#include "core/file.h"
#include "core/json.h"
#include "core/path.h"
#include "core/projectfile.h"
#include "core/toml.h"
#include "space/eco/tokens.h"

namespace eco {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kWeekSeconds = 604'800;
std::string join(std::string_view folder, std::string_view name) {
    return core::path_to_utf8(core::path_from_utf8(folder) / core::path_from_utf8(name));
}

bool exists_in(std::string_view project, std::string_view name) {
    // The error_code overload makes a failed lookup answer false instead of throwing.
    std::error_code error;
    return fs::exists(core::path_from_utf8(join(project, name)), error);
}

void add_instruction_file(std::vector<InstructionFile>& files, std::string label, const std::string& text) {
    if (!text.empty()) files.push_back({std::move(label), text_tokens(text)});
}

// Reads a JSON value as a count. A null pointer, a value with no number, zero and negatives give
// 0, and so does NaN: the negated comparison catches it where `<= 0` would let it through.
std::uint64_t number_value(const core::Json* value) {
    const auto number = value ? value->as_double() : std::nullopt;
    if (!number || !(*number > 0)) return 0;
    // As a double this literal rounds to 2^64, so the cast below gets only values that fit;
    // converting a larger one is undefined behaviour.
    if (*number >= 18446744073709551615.0) return UINT64_MAX;
    return static_cast<std::uint64_t>(*number);
}

}  // namespace

std::string read_utf8_or_empty(std::string_view project, std::string_view path, std::size_t max_bytes) {
    // An empty project selects the plain read, which check_measures uses for files in the agents'
    // home folders.
    auto text = project.empty() ? core::read_file(path, max_bytes) : core::read_project_file(project, path, max_bytes);
    if (!text || !core::is_utf8(*text)) return {};
    return std::move(*text);
}

std::string ledger_path(std::string_view project) { return join(project, ".tessaloo/eco-ledger.jsonl"); }

LedgerSums read_eco_ledger(std::string_view text, std::uint64_t since) {
    LedgerSums sums;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty()) continue;
        const auto entry = core::json_parse(line);
        if (!entry || !entry->is_object()) continue;
        const core::Json* t = entry->get("t");
        // An entry with a numeric time is skipped when older than `since`. One without has no
        // known age, so it counts only when `since` is 0, which asks for the whole ledger.
        if (t && t->is_number() ? number_value(t) < since : since != 0) continue;
        const std::uint64_t full = number_value(entry->get("full"));
        // The saving never drops below 0: full 1200 with sent 300 saves 900, full 50 with sent 80
        // saves 0 yet still counts as an entry. Without a numeric `sent`, all of `full` is the
        // saving.
        const core::Json* sent = entry->get("sent");
        const std::uint64_t saving =
            sent && sent->is_number() ? (full > number_value(sent) ? full - number_value(sent) : 0) : full;
        const core::Json* kind = entry->get("kind");
        const std::string_view name = kind && kind->is_string() ? kind->as_string()->view() : std::string_view();
        if (name == "run") {
            sums.run_saved += saving;
            ++sums.run_count;
        } else if (name == "map") {
            sums.map_saved += saving;
            ++sums.map_count;
        }
    }
    return sums;
}

MeasuresStatus check_measures(std::string_view project, std::uint64_t now, const AgentHomes& homes) {
    MeasuresStatus status;
    const std::string claude_md = read_utf8_or_empty(project, join(project, "CLAUDE.md"));
    const std::string agents_md = read_utf8_or_empty(project, join(project, "AGENTS.md"));
    if (auto mcp = core::json_parse(read_utf8_or_empty(project, join(project, ".mcp.json")))) {
        const core::Json* servers = mcp->is_object() ? mcp->get("mcpServers") : nullptr;
        if (servers && servers->is_object())
            for (const core::JsonMember& server : *servers->as_object())
                status.project_mcp_servers.emplace_back(server.key.view());
    }
    const std::string codex_config = homes.codex ? read_utf8_or_empty({}, join(*homes.codex, "config.toml")) : std::string();
    add_instruction_file(status.instruction_files, "CLAUDE.md", claude_md);
    add_instruction_file(status.instruction_files, "AGENTS.md", agents_md);
    add_instruction_file(status.instruction_files, ".claude/CLAUDE.md",
                         read_utf8_or_empty(project, join(project, ".claude/CLAUDE.md")));
    if (homes.claude)
        add_instruction_file(status.instruction_files, "your CLAUDE.md",
                             read_utf8_or_empty({}, join(*homes.claude, "CLAUDE.md")));
    // The markers are searched in the two root files alone; `.claude/CLAUDE.md` and the home file
    // only add to the token list.
    status.quiet_in_claude_md = claude_md.find(kQuietMarker) != std::string::npos;
    status.quiet_in_agents_md = agents_md.find(kQuietMarker) != std::string::npos;
    status.brief_in_claude_md = claude_md.find(kBriefPath) != std::string::npos;
    status.brief_in_agents_md = agents_md.find(kBriefPath) != std::string::npos;
    for (const std::string& server : status.project_mcp_servers) status.map_in_mcp_json |= server == "tessaloo";
    status.map_in_codex = codex_config.find(kCodexServerTable) != std::string::npos;
    status.brief_exists = exists_in(project, kBriefPath);
    status.has_cargo_toml = exists_in(project, "Cargo.toml");
    status.has_package_json = exists_in(project, "package.json");
    status.has_python_manifest = exists_in(project, "pyproject.toml") || exists_in(project, "requirements.txt");
    status.has_go_mod = exists_in(project, "go.mod");
    // The comparison keeps the unsigned subtraction from wrapping when `now` is less than a week;
    // the whole ledger is then summed.
    status.ledger = read_eco_ledger(read_utf8_or_empty(project, ledger_path(project), core::kMaxProjectFileBytes),
                                    now > kWeekSeconds ? now - kWeekSeconds : 0);
    return status;
}

}  // namespace eco
