#pragma once
// `tessaloo mcp` outside the Manager's sessions: the project's read-only
// code map server for the coding agents, spoken as JSON-RPC 2.0 over
// standard input and output, one message a line. Its tools answer from the
// project's `.tessaloo/map.json` and `.tessaloo/brief.md`; each code map
// answer counts its saving in the Eco ledger.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace eco {

inline constexpr std::string_view kNoMapYet = "The code map is not built yet: open the project in tessaloo";
inline constexpr std::size_t kMaxServerLineBytes = 1024 * 1024;

struct MapServer {
    std::optional<std::string> project;  // none: every tool call says so
    std::string version;
    std::function<std::uint64_t()> now;
};

// The reply line (without its line end) to one message line; none for a
// notification or a blank line.
std::optional<std::string> map_server_reply(const MapServer& server, std::string_view line);

// Answers each line of `read` until it ends. Returns the exit status, 0.
int map_server_command(const MapServer& server, const std::function<std::size_t(char*, std::size_t)>& read,
                       const std::function<void(std::string_view)>& write);

// The code_map tool's answer for a folder of the project ("" or "." for all
// of it), or why there is none.
struct MapAnswer {
    std::string text;
    std::uint64_t covered_tokens = 0;  // what reading the covered files whole would cost
};
std::optional<MapAnswer> code_map_answer(std::string_view project, std::string_view folder, std::string& error);

}  // namespace eco
