/*
 * Each step is carried from its written text to a checked answer, and a failure at any stage
 * becomes a reason text that ends the run. run_flow owns the variables and the cookie jars and
 * lends both to run_step, so a later step sees what earlier ones stored. An empty reason is the
 * only sign of a pass.
 */
#include "space/checks/runner.h"

#include <algorithm>
#include <limits>
#include <map>

#include "core/text.h"
#include "core/utf8.h"
#include "space/checks/env.h"
#include "space/checks/language.h"

namespace checks {

namespace {

constexpr std::size_t kShownTakeChars = 80;

using Jar = std::vector<Header>;  // in the order the cookies were first set

std::uint64_t system_unix_now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    // A clock set before 1970 gives 0 here; cast unclamped, a negative count would wrap to a huge
    // number.
    return static_cast<std::uint64_t>(std::max<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count(), 0));
}

// Only the pair before the first ";" is read, split at its first "=": "sid=a=b; Path=/" stores
// "sid" with "a=b". A name already in the jar gets the new value in its old place.
void keep_cookies(Jar& jar, const std::vector<Header>& headers) {
    for (const auto& [name, value] : headers) {
        if (!core::ascii_iequals(name, "set-cookie")) continue;
        const std::string_view pair = std::string_view(value).substr(0, value.find(';'));
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos) continue;
        std::string key(core::trim_white_space(pair.substr(0, equals)));
        std::string text(core::trim_white_space(pair.substr(equals + 1)));
        auto same = std::find_if(jar.begin(), jar.end(), [&](const Header& c) { return c.first == key; });
        if (same != jar.end()) same->second = std::move(text);
        else jar.emplace_back(std::move(key), std::move(text));
    }
}

std::string cookie_line(const Jar& jar) {
    std::string out;
    for (const auto& [name, value] : jar) {
        if (!out.empty()) out += "; ";
        out += name + "=" + value;
    }
    return out;
}

struct StepRun {
    StepResult result;
    // Set once an answer arrives, even if a check then fails, so run_flow can still hand it on.
    std::optional<Response> answer;
};

// One step; its result's reason is empty when it passed.
StepRun run_step(const FlowStep& step, const FlowSetting& setting, Variables& variables, std::map<std::string, Jar>& jars) {
    StepRun out;
    // Moves out the whole result, with any status, time and body head already filled in, so each
    // call must be returned at once.
    auto fail = [&](std::string reason) {
        out.result.reason = std::move(reason);
        return std::move(out);
    };
    // Both line lists are parsed before anything is sent, so a malformed one fails the step
    // without a request.
    auto expects = parse_expect_lines(step.expect);
    if (!expects) return fail(expects.error());
    auto takes = parse_take_lines(step.take);
    if (!takes) return fail(takes.error());

    // One source serves all three substitutions, so the loopback test below covers the URL,
    // headers and body together.
    EnvSource env{setting.project, setting.env_file};
    auto headers = substitute_vars(step.headers, variables, env);
    if (!headers) return fail(headers.error());
    auto url = substitute_vars(core::trim_white_space(step.url), variables, env);
    if (!url) return fail(url.error());
    auto body = substitute_vars(step.body, variables, env);
    if (!body) return fail(body.error());

    auto target = resolve_url(*url, setting.relative_ok, setting.port);
    if (!target) return fail(target.error());
    // The program's own environment goes to this machine only.
    if (!env.from_process.empty() && !is_loopback_host(target->host)) return fail(env_missing_text(env.from_process.front()));

    Request request{step.method, *url, header_pairs(*headers), std::move(*body)};
    Jar& jar = jars[target->host + ":" + std::to_string(target->port)];
    // A Cookie header written in the step wins outright; the jar is not merged into it.
    if (!jar.empty() && !find_header(request.headers, "cookie")) request.headers.emplace_back("Cookie", cookie_line(jar));

    auto answer = send_http(target->host, target->port, target->path, request, setting.step_budget);
    if (!answer) return fail(answer.error());
    keep_cookies(jar, answer->headers);
    out.result.status = answer->status;
    out.result.ms = answer->ms;
    out.result.head = body_head(answer->body);
    out.answer = *answer;

    const auto parsed = core::json_parse(answer->body);
    // A body that is not JSON is no failure by itself: the checks and takes get a null document.
    const core::Json* document = parsed ? &*parsed : nullptr;
    if (auto checked = check_expectations(*expects, *answer, document); !checked) return fail(checked.error());
    // All takes are evaluated before any is stored, so a failing one leaves the variables
    // unchanged.
    auto took = eval_takes(*takes, *answer, document);
    if (!took) return fail(took.error());
    for (auto& [name, value] : *took) {
        // The result keeps a clipped copy while later steps get the full value; the copy must come
        // before the move.
        out.result.took.emplace_back(name, clip_text(value));
        variables[name] = std::move(value);
    }
    return out;
}

}  // namespace

FlowOutcome run_flow(const std::vector<FlowStep>& steps, const FlowSetting& setting, const std::atomic<bool>& stop,
                     const StepProgress& progress) {
    FlowOutcome outcome;
    outcome.run.at = setting.unix_now ? setting.unix_now() : system_unix_now();
    // Steady time measures the duration, so a change of the system clock during the run cannot
    // distort it.
    const auto start = std::chrono::steady_clock::now();
    Variables variables;
    std::map<std::string, Jar> jars;  // by host:port
    for (std::size_t n = 0; n < steps.size(); ++n) {
        if (stop.load()) break;
        StepRun step = run_step(steps[n], setting, variables, jars);
        if (step.answer) outcome.last = std::move(*step.answer);
        else outcome.last = step.result.reason;
        if (progress) progress(n, step.result);
        // Read before the result is moved away below. The failing result is still pushed, so the
        // failed index points at the last entry.
        const bool failed = !step.result.reason.empty();
        outcome.run.results.push_back(std::move(step.result));
        if (failed) {
            outcome.run.failed = n;
            break;
        }
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    outcome.run.ms = static_cast<std::uint32_t>(std::clamp<std::int64_t>(took, 0, std::numeric_limits<std::uint32_t>::max()));
    return outcome;
}

// Flows in any other state show only in the total: five flows with three passing and one not run
// give "3 of 5 passing · 1 not run".
std::string flows_summary(const std::vector<Flow>& flows) {
    const auto passing = std::count_if(flows.begin(), flows.end(), [](const Flow& f) { return flow_state(f) == FlowState::passing; });
    const auto not_run = std::count_if(flows.begin(), flows.end(), [](const Flow& f) { return flow_state(f) == FlowState::not_run; });
    std::string out = std::to_string(passing) + " of " + std::to_string(flows.size()) + " passing";
    if (not_run != 0) out += " · " + std::to_string(not_run) + " not run";
    return out;
}

std::string clip_text(std::string_view text) {
    std::size_t chars = 0, at = 0;
    while (at < text.size()) {
        // Tested only while text remains, so exactly 80 characters come back whole and the 81st
        // triggers the cut, which falls between characters, not inside one.
        if (chars == kShownTakeChars) return std::string(text.substr(0, at)) + "…";
        at += core::decode_utf8(text, at).length;
        ++chars;
    }
    return std::string(text);
}

// Ends by n = flows.size() + 1 at the latest, since each flow can occupy only one name. "Flow 1"
// and "Flow 3" give "Flow 2".
std::string next_flow_name(const std::vector<Flow>& flows) {
    for (std::size_t n = 1;; ++n) {
        std::string name = "Flow " + std::to_string(n);
        if (std::none_of(flows.begin(), flows.end(), [&](const Flow& f) { return f.name == name; })) return name;
    }
}

}  // namespace checks
