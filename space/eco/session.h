#pragma once
// One coding-agent session as Eco Mode measures it from the agent's own log.

#include <cstdint>
#include <string>
#include <vector>

namespace eco {

struct SessionRecord {
    std::string session_id;
    std::string model;
    std::string first_prompt;  // first 400 characters
    std::string last_prompt;
    std::vector<std::string> mcp_servers;  // in order of first use
    std::uint64_t total_tokens = 0;
    std::uint64_t cached_tokens = 0;
    std::uint64_t context_tokens = 0;  // the latest main-thread turn, input plus output
    std::uint64_t context_window = 0;
    std::uint64_t startup_tokens = 0;  // what the context held before the first prompt
    // The split of context_tokens - startup_tokens; the three add up to it.
    std::uint64_t tool_output_share = 0;
    std::uint64_t file_read_share = 0;
    std::uint64_t conversation_share = 0;
    std::uint64_t first_seen = 0;  // seconds since 1970
    std::uint64_t last_seen = 0;
    std::uint64_t test_output_tokens = 0;
    std::uint32_t turns = 0;
    bool is_codex = false;
    bool idle = false;
    bool used_quiet_runner = false;

    bool operator==(const SessionRecord&) const = default;
};

}  // namespace eco
