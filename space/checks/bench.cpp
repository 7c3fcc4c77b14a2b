/*
 * Loads the three bench files into one BenchState, writes each back from it, and keeps the list of
 * checks in step with the scanned routes. load_bench has to come first: it records which files
 * failed to read, and the save functions consult that record through save_blocked before they
 * write. The functions that change the checks touch only memory and return whether anything
 * changed, which leaves the saving to the caller.
 */
#include "space/checks/bench.h"

#include <algorithm>

#include "space/checks/helpers.h"
#include "space/checks/results.h"

namespace checks {

namespace {

// The enum's value indexes kBenchFileNames, kBenchFileTopics and BenchState::unreadable, so a new
// file needs its entry at the same place in each.
std::size_t index_of(BenchFile file) { return static_cast<std::size_t>(file); }

std::string key_of(const Request& request) { return request.method + " " + request.url; }

bool is_route_check_path(std::string_view path) {
    if (path.empty() || path.front() != '/') return false;
    if (path.find_first_of("(*<[{") != std::string_view::npos) return false;
    for (std::string_view segment : path_segments(path))
        if (segment.starts_with(':')) return false;
    return true;
}

template <typename Write>
std::expected<void, std::string> save_unless_blocked(const BenchState& bench, BenchFile file, Write write) {
    // The write comes in as a callable so that it doesn't run at all while the file's saves are
    // off.
    if (auto blocked = save_blocked(bench, file)) return std::unexpected(*blocked);
    return write();
}

}  // namespace

BenchState load_bench(std::string_view project) {
    BenchState bench;
    auto read = [&](BenchFile file) -> std::optional<core::Json> {
        auto parsed = read_bench_file(project, kBenchFileNames[index_of(file)]);
        if (!parsed) {
            bench.unreadable[index_of(file)] = parsed.error();
            return std::nullopt;
        }
        return std::move(*parsed);
    };
    if (auto file = read(BenchFile::checks)) bench.checks = read_checks(*file);
    if (auto file = read(BenchFile::requests)) bench.requests = read_requests(*file);
    // Flows and layout share flows.json, so one failed read leaves both at their defaults and
    // blocks the save of both.
    if (auto file = read(BenchFile::flows)) {
        bench.flows = read_flows(*file);
        bench.layout = read_layout(*file);
    }
    return bench;
}

std::optional<std::string> save_blocked(const BenchState& bench, BenchFile file) {
    const auto& why = bench.unreadable[index_of(file)];
    if (!why) return std::nullopt;
    return std::string(kBenchFileNames[index_of(file)]) + " could not be read (" + *why + "): fix or remove it";
}

std::string not_saved_title(BenchFile file) { return "The " + std::string(kBenchFileTopics[index_of(file)]) + " were not saved"; }

std::expected<void, std::string> save_bench_checks(std::string_view project, const BenchState& bench) {
    return save_unless_blocked(bench, BenchFile::checks, [&] { return save_checks(project, bench.checks); });
}

std::expected<void, std::string> save_bench_requests(std::string_view project, const BenchState& bench) {
    return save_unless_blocked(bench, BenchFile::requests, [&] { return save_requests(project, bench.requests); });
}

std::expected<void, std::string> save_flows_file(std::string_view project, const BenchState& bench) {
    return save_unless_blocked(bench, BenchFile::flows,
                               [&] { return save_flows(project, bench.flows, layout_entries(bench.layout)); });
}

bool make_route_checks(BenchState& bench, std::span<const scan::Route> routes) {
    std::vector<Request> wanted;
    for (const scan::Route& route : routes) {
        if ((route.method != "GET" && route.method != "ANY") || !is_route_check_path(route.path)) continue;
        // A path with both a GET and an ANY route gives one check.
        if (std::any_of(wanted.begin(), wanted.end(), [&](const Request& r) { return r.url == route.path; })) continue;
        wanted.push_back({"GET", route.path});
    }
    auto is_wanted = [&](const Request& request) {
        return std::any_of(wanted.begin(), wanted.end(), [&](const Request& r) { return key_of(r) == key_of(request); });
    };
    std::vector<Check>& list = bench.checks.checks;
    const std::size_t before = list.size();
    // Made checks that are still wanted stay in place and keep their last result.
    std::erase_if(list, [&](const Check& check) { return check.made && !is_wanted(check.request); });
    bool changed = list.size() != before;
    for (const Request& request : wanted) {
        // A check the user added with the same method and url counts too, so no made twin appears
        // beside it.
        if (std::any_of(list.begin(), list.end(), [&](const Check& c) { return key_of(c.request) == key_of(request); }))
            continue;
        list.push_back({request, std::nullopt, true});
        changed = true;
    }
    return changed;
}

bool add_check(BenchState& bench, const Request& request) {
    std::vector<Check>& list = bench.checks.checks;
    auto same = [&](const Check& c) { return c.request.method == request.method && c.request.url == request.url; };
    if (std::any_of(list.begin(), list.end(), same)) return false;
    list.push_back({request, std::nullopt, false});
    return true;
}

std::string checks_summary(const BenchChecks& checks) {
    std::size_t passing = 0, failing = 0, not_run = 0;
    for (const Check& check : checks.checks) {
        if (!check.last) ++not_run;
        else if (status_passes(check.last->status)) ++passing;
        else ++failing;
    }
    std::string out = std::to_string(passing) + " of " + std::to_string(checks.checks.size()) + " passing";
    // Once everything has run, the failing count is simply the rest: 3 passing and 2 failing give
    // "3 of 5 passing". With 3 passing, 1 failing and 1 not run it reads "3 of 5 passing · 1
    // failing · 1 not run".
    if (not_run == 0) return out;
    if (failing != 0) out += " · " + std::to_string(failing) + " failing";
    return out + " · " + std::to_string(not_run) + " not run";
}

}  // namespace checks
