#pragma once
// The open project's API bench: its checks, saved requests and flows with
// the map's layout, loaded once when the project opens and written back
// whole after each change. A file that was there but could not be read is
// never written over: its saves stay off until it is fixed or removed.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "space/checks/apimap.h"
#include "space/checks/files.h"
#include "space/scan/result.h"

namespace checks {

// A name a flow uses as {{env.NAME}}, and its value when it has one.
struct EnvVar {
    std::string name;
    std::optional<std::string> value{};
    friend bool operator==(const EnvVar&, const EnvVar&) = default;
};

enum class BenchFile : std::uint8_t { checks, requests, flows };
inline constexpr std::string_view kBenchFileNames[] = {"checks.json", "requests.json", "flows.json"};
// "checks", "requests", "flows": the topic word of a save's notice.
inline constexpr std::string_view kBenchFileTopics[] = {"checks", "requests", "flows"};

struct BenchState {
    BenchChecks checks;
    std::vector<Request> requests;
    std::vector<Flow> flows;
    BenchLayout layout;                  // env is the chosen env file's name
    std::vector<std::string> env_files;  // the project folder's env files, in display order
    std::vector<EnvVar> env_vars;        // in order of first use
    // Why each file could not be read when the bench loaded; a file named
    // here is not saved over.
    std::array<std::optional<std::string>, 3> unreadable{};
    ApiMap map{};  // derived from the rest, never saved
};

// Never fails: what cannot be read takes its default (and a file that was
// there but unreadable is marked so).
BenchState load_bench(std::string_view project);

// "flows.json could not be read (why): fix or remove it", for a file whose
// saves are off; nothing when it may be saved.
std::optional<std::string> save_blocked(const BenchState& bench, BenchFile file);
// "The flows were not saved", the title of a failed save's notice.
std::string not_saved_title(BenchFile file);

// Writes one file from the bench, unless its saves are off.
std::expected<void, std::string> save_bench_checks(std::string_view project, const BenchState& bench);
std::expected<void, std::string> save_bench_requests(std::string_view project, const BenchState& bench);
std::expected<void, std::string> save_flows_file(std::string_view project, const BenchState& bench);

// Brings the checks made from routes in step with the scanned routes: GET
// and ANY routes with a plain path (none of ( * < [ {, no :name segment)
// become one made GET check each; a made check whose route has gone goes,
// a check the user added stays. True when the list changed.
bool make_route_checks(BenchState& bench, std::span<const scan::Route> routes);

// Appends a check the user made unless one has its method and url; true
// when it did.
bool add_check(BenchState& bench, const Request& request);

// "{} of {} passing", then " · {} failing" and " · {} not run" while some
// check has not run.
std::string checks_summary(const BenchChecks& checks);

}  // namespace checks
