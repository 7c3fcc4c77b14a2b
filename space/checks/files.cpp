#include "space/checks/files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/file.h"
#include "core/path.h"
#include "core/projectfile.h"
#include "core/utf8.h"

namespace checks {

namespace {

core::Json text_value(std::string_view text) { return core::Json::string(text); }

template <typename T>
core::Json count(T n) {
    return core::Json::number_text(std::to_string(n));
}

template <typename T>
T number_member(const core::Json& value, std::string_view key) {
    auto n = read_unsigned(json_member(value, key), std::numeric_limits<T>::max());
    return static_cast<T>(n.value_or(0));
}

core::JsonArray pairs_json(const std::vector<Header>& pairs) {
    core::JsonArray out;
    for (const auto& [name, value] : pairs) out.push_back(core::Json::array({text_value(name), text_value(value)}));
    return out;
}

std::vector<Header> pairs_of(const core::Json& value) {
    std::vector<Header> out;
    if (const core::JsonArray* items = value.as_array())
        for (const core::Json& item : *items)
            if (auto pair = string_pair(item)) out.push_back(std::move(*pair));
    return out;
}

core::Json last_json(const LastRun& last) {
    return core::Json::object({{"status", count(last.status)},
                               {"reason", text_value(last.reason)},
                               {"ms", count(last.ms)},
                               {"at", count(last.at)},
                               {"head", text_value(last.head)}});
}

core::Json step_json(const FlowStep& step) {
    core::JsonObject out{{"method", text_value(step.method)}, {"url", text_value(step.url)}};
    const std::pair<const char*, const std::string*> optional[] = {
        {"headers", &step.headers}, {"body", &step.body}, {"take", &step.take}, {"expect", &step.expect}};
    for (const auto& [key, text] : optional)
        if (!text->empty()) out.push_back({key, text_value(*text)});
    return core::Json::object(std::move(out));
}

core::Json result_json(const StepResult& result) {
    return core::Json::object({{"status", count(result.status)},
                               {"ms", count(result.ms)},
                               {"reason", text_value(result.reason)},
                               {"head", text_value(result.head)},
                               {"took", core::Json::array(pairs_json(result.took))}});
}

core::Json flow_json(const Flow& flow) {
    core::JsonArray steps;
    for (const FlowStep& step : flow.steps) steps.push_back(step_json(step));
    core::JsonObject out{{"name", text_value(flow.name)}, {"steps", core::Json::array(std::move(steps))}};
    if (flow.last) {
        core::JsonArray results;
        for (const StepResult& result : flow.last->results) results.push_back(result_json(result));
        core::JsonObject last{{"at", count(flow.last->at)}, {"ms", count(flow.last->ms)},
                              {"steps", core::Json::array(std::move(results))}};
        if (flow.last->failed) last.push_back({"failed", count(*flow.last->failed)});
        out.push_back({"last", core::Json::object(std::move(last))});
    }
    return core::Json::object(std::move(out));
}

std::string file_text(const core::Json& value) {
    std::string out;
    core::json_write_value(value, 0, out);
    out += '\n';
    return out;
}

// Half away from zero, as a whole number.
core::Json rounded(float value) {
    const double whole = std::round(static_cast<double>(value));
    if (!std::isfinite(whole)) return core::Json::number(std::int64_t{0});
    return core::Json::number(static_cast<std::int64_t>(whole));
}

std::optional<float> float_of(const core::Json& value) {
    auto number = value.as_double();
    if (!number || !std::isfinite(*number)) return std::nullopt;
    if (std::fabs(*number) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(*number);
}

std::expected<void, std::string> save_text(std::string_view project, std::string_view name, const std::string& text) {
    return core::write_file_atomic(bench_file_path(project, name), text);
}

}  // namespace

FlowState flow_state(const Flow& flow) {
    if (!flow.last) return FlowState::not_run;
    return flow.last->failed ? FlowState::failing : FlowState::passing;
}

std::string checks_text(const BenchChecks& checks) {
    core::JsonArray list;
    for (const Check& check : checks.checks) {
        core::JsonObject entry = request_to_json(check.request);
        if (check.made) entry.push_back({"made", core::Json::boolean(true)});
        if (check.last) entry.push_back({"last", last_json(*check.last)});
        list.push_back(core::Json::object(std::move(entry)));
    }
    return file_text(core::Json::object(
        {{"on_ready", core::Json::boolean(checks.on_ready)}, {"checks", core::Json::array(std::move(list))}}));
}

std::string requests_text(const std::vector<Request>& requests) {
    core::JsonArray list;
    for (const Request& request : requests) list.push_back(core::Json::object(request_to_json(request)));
    return file_text(core::Json::object({{"requests", core::Json::array(std::move(list))}}));
}

std::string flows_text(const std::vector<Flow>& flows, const core::JsonObject& extra) {
    core::JsonArray list;
    for (const Flow& flow : flows) list.push_back(flow_json(flow));
    core::JsonObject top{{"flows", core::Json::array(std::move(list))}};
    for (const core::JsonMember& member : extra) top.push_back(member);
    return file_text(core::Json::object(std::move(top)));
}

core::JsonArray write_node_entries(const BenchLayout& layout) {
    core::JsonArray out;
    for (const auto& [key, at] : layout.nodes) out.push_back(core::Json::array({text_value(key), rounded(at.x), rounded(at.y)}));
    return out;
}

core::JsonObject layout_entries(const BenchLayout& layout) {
    core::JsonObject out{{"nodes", core::Json::array(write_node_entries(layout))}};
    if (layout.zoom > 0) {
        char zoom[32];
        std::snprintf(zoom, sizeof zoom, "%.3f", static_cast<double>(layout.zoom));
        out.push_back({"view", core::Json::array({rounded(layout.view_x), rounded(layout.view_y), core::Json::number_text(zoom)})});
    }
    if (!layout.decided.empty()) {
        core::JsonArray decided;
        for (const std::string& key : layout.decided) decided.push_back(text_value(key));
        out.push_back({"decided", core::Json::array(std::move(decided))});
    }
    if (!layout.env.empty() && layout.env != kDefaultEnvFile) out.push_back({"env", text_value(layout.env)});
    return out;
}

std::string bench_file_path(std::string_view project, std::string_view name) {
    return core::path_to_utf8(core::path_from_utf8(project) / ".tessaloo" / core::path_from_utf8(name));
}

std::expected<void, std::string> save_checks(std::string_view project, const BenchChecks& checks) {
    return save_text(project, "checks.json", checks_text(checks));
}

std::expected<void, std::string> save_requests(std::string_view project, const std::vector<Request>& requests) {
    return save_text(project, "requests.json", requests_text(requests));
}

std::expected<void, std::string> save_flows(std::string_view project, const std::vector<Flow>& flows,
                                            const core::JsonObject& extra) {
    return save_text(project, "flows.json", flows_text(flows, extra));
}

std::optional<Check> read_check(const core::Json& value) {
    auto request = request_from_json(value);
    if (!request) return std::nullopt;
    Check check{std::move(*request)};
    check.made = json_member(value, "made").as_bool() == true;
    const core::Json& last = json_member(value, "last");
    if (last.is_object())
        check.last = LastRun{number_member<std::uint16_t>(last, "status"), text_member(last, "reason"),
                             number_member<std::uint32_t>(last, "ms"), number_member<std::uint64_t>(last, "at"),
                             text_member(last, "head")};
    return check;
}

BenchChecks read_checks(const core::Json& file) {
    BenchChecks out;
    out.on_ready = json_member(file, "on_ready").as_bool() == true;
    if (const core::JsonArray* list = json_member(file, "checks").as_array())
        for (const core::Json& item : *list)
            if (auto check = read_check(item)) out.checks.push_back(std::move(*check));
    return out;
}

std::vector<Request> read_requests(const core::Json& file) {
    std::vector<Request> out;
    if (const core::JsonArray* list = json_member(file, "requests").as_array())
        for (const core::Json& item : *list)
            if (auto request = request_from_json(item)) out.push_back(std::move(*request));
    return out;
}

std::optional<Flow> read_flow(const core::Json& value, std::size_t /*index*/) {
    const core::JsonText* name = json_member(value, "name").as_string();
    if (!name) return std::nullopt;
    Flow flow{name->str()};
    if (const core::JsonArray* steps = json_member(value, "steps").as_array())
        for (const core::Json& step : *steps)
            flow.steps.push_back({text_member(step, "method"), text_member(step, "url"), text_member(step, "headers"),
                                  text_member(step, "body"), text_member(step, "take"), text_member(step, "expect")});
    const core::Json& last = json_member(value, "last");
    if (last.is_object()) {
        FlowRun run{number_member<std::uint64_t>(last, "at"), number_member<std::uint32_t>(last, "ms")};
        if (const core::JsonArray* results = json_member(last, "steps").as_array())
            for (const core::Json& result : *results)
                run.results.push_back({text_member(result, "reason"), text_member(result, "head"),
                                       pairs_of(json_member(result, "took")), number_member<std::uint32_t>(result, "ms"),
                                       number_member<std::uint16_t>(result, "status")});
        // A failed member that does not read as a step index still says the
        // run failed: it reads as the first step.
        if (const core::JsonObject* members = last.as_object())
            for (const core::JsonMember& member : *members)
                if (member.key == "failed") {
                    run.failed = static_cast<std::size_t>(
                        read_unsigned(member.value, std::numeric_limits<std::size_t>::max()).value_or(0));
                    break;
                }
        flow.last = std::move(run);
    }
    return flow;
}

std::vector<Flow> read_flows(const core::Json& file) {
    std::vector<Flow> out;
    if (const core::JsonArray* list = json_member(file, "flows").as_array())
        for (std::size_t i = 0; i < list->size(); ++i)
            if (auto flow = read_flow((*list)[i], i)) out.push_back(std::move(*flow));
    return out;
}

BenchLayout read_layout(const core::Json& file) {
    BenchLayout out;
    if (const core::JsonArray* nodes = json_member(file, "nodes").as_array())
        for (const core::Json& node : *nodes) {
            const core::JsonArray* items = node.as_array();
            if (!items || items->size() < 3 || !(*items)[0].is_string()) continue;
            auto x = float_of((*items)[1]);
            auto y = float_of((*items)[2]);
            if (!x || !y) continue;
            out.nodes[(*items)[0].as_string()->str()] = {*x, *y};  // a later entry of a key wins
        }
    if (const core::JsonArray* view = json_member(file, "view").as_array(); view && view->size() == 3) {
        auto x = float_of((*view)[0]);
        auto y = float_of((*view)[1]);
        auto zoom = float_of((*view)[2]);
        if (x && y && zoom) {
            out.view_x = *x;
            out.view_y = *y;
            out.zoom = std::clamp(*zoom, kSmallestZoom, kLargestZoom);
        }
    }
    if (const core::JsonArray* decided = json_member(file, "decided").as_array())
        for (const core::Json& key : *decided)
            if (const core::JsonText* text = key.as_string()) out.decided.push_back(text->str());
    // A name with a folder in it is no file of the project folder's own.
    if (const core::JsonText* env = json_member(file, "env").as_string();
        env && env->find('/') == std::string_view::npos && env->find('\\') == std::string_view::npos)
        out.env = env->str();
    return out;
}

std::expected<std::optional<core::Json>, std::string> read_bench_file(std::string_view project, std::string_view name) {
    auto bytes = core::read_project_file(project, bench_file_path(project, name));
    if (!bytes) {
        if (bytes.error().missing) return std::nullopt;
        return std::unexpected(bytes.error().message);
    }
    if (core::valid_utf8(*bytes) != *bytes) return std::unexpected("it is not UTF-8 text");
    auto parsed = core::json_parse_first_keys(*bytes);
    if (!parsed) return std::unexpected("it is not JSON");
    return parsed;
}

}  // namespace checks
