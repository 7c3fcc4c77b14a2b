#pragma once
// Which Eco measures are in place for a project: the instruction files every
// session loads, the quiet runner section, the brief line and the code map
// server, the project's kind, and what the project's savings ledger counts.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "space/eco/logreader.h"

namespace eco {

// The section's marker and the brief's path, as the instruction files hold them.
inline constexpr std::string_view kQuietMarker = "tessaloo's quiet runner";
inline constexpr std::string_view kBriefPath = ".tessaloo/brief.md";
inline constexpr std::string_view kCodexServerTable = "[mcp_servers.tessaloo]";

struct InstructionFile {
    std::string label;
    std::uint64_t tokens = 0;
    bool operator==(const InstructionFile&) const = default;
};

struct LedgerSums {
    std::uint64_t run_saved = 0;
    std::uint64_t run_count = 0;
    std::uint64_t map_saved = 0;
    std::uint64_t map_count = 0;
    bool operator==(const LedgerSums&) const = default;
};

struct MeasuresStatus {
    std::vector<InstructionFile> instruction_files;
    std::vector<std::string> project_mcp_servers;
    LedgerSums ledger;
    bool has_cargo_toml = false;
    bool has_package_json = false;
    bool has_python_manifest = false;
    bool has_go_mod = false;
    bool quiet_in_claude_md = false;
    bool quiet_in_agents_md = false;
    bool brief_in_claude_md = false;
    bool brief_in_agents_md = false;
    bool map_in_mcp_json = false;
    bool map_in_codex = false;
    bool brief_exists = false;
    bool operator==(const MeasuresStatus&) const = default;
};

// Never fails: what cannot be read counts as absent.
MeasuresStatus check_measures(std::string_view project, std::uint64_t now, const AgentHomes& homes);

// The ledger's sums of the entries at or after `since` (seconds since 1970).
LedgerSums read_eco_ledger(std::string_view text, std::uint64_t since);

// The ledger, `.tessaloo/eco-ledger.jsonl` in the project.
std::string ledger_path(std::string_view project);

// The text of a file as UTF-8, or empty when missing, unreadable or not UTF-8.
std::string read_utf8_or_empty(std::string_view project, std::string_view path, std::size_t max_bytes = 8u << 20);

}  // namespace eco
