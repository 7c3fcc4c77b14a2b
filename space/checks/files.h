#pragma once
// The bench's three files in the project's .tessaloo folder: checks.json
// (the checks and the on-ready switch), requests.json (saved requests) and
// flows.json (the flows with their last run, and the map's layout, the
// decided suggestions and the chosen env file). Their records, the exact
// JSON written, and the reading rules: whatever cannot be read takes its
// default and the rest is used.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "space/checks/request.h"
#include "space/checks/saved.h"

namespace checks {

struct Check {
    Request request;
    std::optional<LastRun> last{};
    bool made = false;  // the bench made it from a scanned route
    friend bool operator==(const Check&, const Check&) = default;
};

struct BenchChecks {
    bool on_ready = false;  // run the checks and flows each time the API is ready
    std::vector<Check> checks{};
    friend bool operator==(const BenchChecks&, const BenchChecks&) = default;
};

// One step of a flow: six texts kept as typed.
struct FlowStep {
    std::string method{}, url{}, headers{}, body{}, take{}, expect{};
    friend bool operator==(const FlowStep&, const FlowStep&) = default;
};

struct StepResult {
    std::string reason{};  // why it failed; empty when it passed
    std::string head{};    // the first lines of the answer's body
    std::vector<Header> took{};  // the values taken, each cut for showing
    std::uint32_t ms = 0;
    std::uint16_t status = 0;  // 0: no answer came
    friend bool operator==(const StepResult&, const StepResult&) = default;
};

struct FlowRun {
    std::uint64_t at = 0;  // seconds since 1970 at its start
    std::uint32_t ms = 0;
    std::vector<StepResult> results{};  // one a step that ran
    std::optional<std::size_t> failed{};
    friend bool operator==(const FlowRun&, const FlowRun&) = default;
};

struct Flow {
    std::string name;
    std::vector<FlowStep> steps{};
    std::optional<FlowRun> last{};
    friend bool operator==(const Flow&, const Flow&) = default;
};

enum class FlowState { passing, failing, not_run };
FlowState flow_state(const Flow& flow);

struct NodePosition {
    float x = 0, y = 0;
    friend bool operator==(const NodePosition&, const NodePosition&) = default;
};

inline constexpr std::string_view kDefaultEnvFile = ".env";
inline constexpr float kSmallestZoom = 0.2f, kLargestZoom = 2.0f;

struct BenchLayout {
    std::map<std::string, NodePosition> nodes{};  // by "METHOD /path"; sorted by bytes
    float view_x = 0, view_y = 0, zoom = 0;        // zoom 0: the view was never set
    std::vector<std::string> decided{};            // suggestion keys accepted or dismissed
    std::string env = std::string(kDefaultEnvFile);
    friend bool operator==(const BenchLayout&, const BenchLayout&) = default;
};

// The files' texts: the JSON writer's indented form and a line feed.
std::string checks_text(const BenchChecks& checks);
std::string requests_text(const std::vector<Request>& requests);
std::string flows_text(const std::vector<Flow>& flows, const core::JsonObject& extra);
// "nodes", "view", "decided", "env" of the layout, as flows.json holds them.
core::JsonObject layout_entries(const BenchLayout& layout);
// The "nodes" array: [key, x, y] sorted by key, positions rounded.
core::JsonArray write_node_entries(const BenchLayout& layout);

// Writes the file atomically into the project's .tessaloo folder.
std::expected<void, std::string> save_checks(std::string_view project, const BenchChecks& checks);
std::expected<void, std::string> save_requests(std::string_view project, const std::vector<Request>& requests);
std::expected<void, std::string> save_flows(std::string_view project, const std::vector<Flow>& flows,
                                            const core::JsonObject& extra);

// The readers of a parsed file; a value that is not an object is empty.
BenchChecks read_checks(const core::Json& file);
std::vector<Request> read_requests(const core::Json& file);
std::vector<Flow> read_flows(const core::Json& file);
BenchLayout read_layout(const core::Json& file);
// One entry of "flows"; nothing without a string name.
std::optional<Flow> read_flow(const core::Json& value, std::size_t index);
std::optional<Check> read_check(const core::Json& value);

// The path of .tessaloo/`name` in the project.
std::string bench_file_path(std::string_view project, std::string_view name);

// The file parsed, nothing when it is missing, or why it cannot be used
// (it cannot be read, is not UTF-8, is not JSON): such a file is kept.
std::expected<std::optional<core::Json>, std::string> read_bench_file(std::string_view project, std::string_view name);

}  // namespace checks
