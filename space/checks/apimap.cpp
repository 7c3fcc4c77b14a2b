/*
 * Turns scanned routes, and the URLs that flows and checks use, into a map of endpoints with
 * positions, suggested flows and links between steps. rebuild_api_map drives it: it returns early
 * when a hash of the inputs is unchanged, and otherwise saves the old node positions, rebuilds the
 * endpoints, places them in one column per group, derives suggestions and finally links the steps.
 * The order matters, as positions, suggestions and links all refer to endpoints by their index in
 * the new list.
 */
#include "space/checks/apimap.h"

#include <algorithm>
#include <numeric>

#include "core/siphash.h"
#include "core/text.h"
#include "space/checks/helpers.h"
#include "space/checks/language.h"

namespace checks {

namespace {

constexpr std::string_view kJsonHeader = "Content-Type: application/json";

// Covers what the map is built from, with a count ahead of each list so that an entry passing from
// one list to the next alters the hash. A step's headers, body and expectations are left out
// because they do not affect the map. Saved node positions are not covered either, so changing
// those alone triggers no rebuild.
std::uint64_t map_fingerprint(const BenchLayout& layout, std::span<const scan::Route> routes,
                              std::span<const Flow> flows, std::span<const Request> checks) {
    core::SipHasher h;
    h.write_u64(routes.size());
    // Every route: a route changed in the middle of the list moves its node.
    for (const scan::Route& route : routes) {
        h.write_text(route.method);
        h.write_text(route.path);
        h.write_text(route.file);
        h.write_u64(route.line);
    }
    h.write_u64(flows.size());
    for (const Flow& flow : flows) {
        h.write_text(flow.name);
        h.write_u64(flow.steps.size());
        for (const FlowStep& step : flow.steps) {
            h.write_text(step.method);
            h.write_text(step.url);
            // Take is included because the names it saves become the link labels.
            h.write_text(step.take);
        }
    }
    h.write_u64(checks.size());
    for (const Request& check : checks) h.write_text(check.method + " " + check.url);
    h.write_u64(layout.decided.size());
    for (const std::string& key : layout.decided) h.write_text(key);
    return h.finish();
}

bool in(std::string_view word, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// The endpoints of `group` in list order.
std::vector<std::size_t> members(std::span<const Endpoint> endpoints, std::string_view group) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < endpoints.size(); ++i)
        if (endpoints[i].group == group) out.push_back(i);
    return out;
}

// Finds the first endpoint in the group that has one of the methods and whose path is base plus
// one parameter. For base /api/users that accepts /api/users/:id but neither /api/users/active,
// whose last piece is literal, nor /api/users/:id/posts, which is too long. Pieces are compared
// without regard to ASCII case.
std::optional<std::size_t> crud_member(std::span<const Endpoint> endpoints, const std::vector<std::size_t>& group,
                                       std::initializer_list<std::string_view> methods,
                                       const std::vector<std::string_view>& base) {
    for (std::size_t i : group) {
        if (!in(endpoints[i].method, methods)) continue;
        const std::vector<std::string_view> pieces = path_pieces(endpoints[i].path);
        // The length test also keeps pieces[s] in range in the loop below.
        if (pieces.size() != base.size() + 1 || !is_path_parameter(pieces.back())) continue;
        bool same = true;
        for (std::size_t s = 0; s < base.size() && same; ++s) same = core::ascii_iequals(pieces[s], base[s]);
        if (same) return i;
    }
    return std::nullopt;
}

std::optional<FlowStep> login_step(std::span<const Endpoint> endpoints) {
    // The words are the outer loop, so a sign-in endpoint anywhere in the list is preferred to a
    // sign-up endpoint that comes before it.
    for (std::span<const std::string_view> words : {std::span<const std::string_view>(kSignInWords),
                                                     std::span<const std::string_view>(kSignUpWords)}) {
        for (const Endpoint& e : endpoints) {
            if (e.group != "auth" || e.method != "POST" || !path_has_word(e.path, words)) continue;
            FlowStep step;
            step.method = "POST";
            step.url = e.path;
            step.headers = std::string(kJsonHeader);
            step.body = std::string(kLoginBody);
            // Saving the name token is what makes step_from_endpoint add an Authorization header
            // to the steps that follow.
            step.take = "token = $.token";
            return step;
        }
    }
    return std::nullopt;
}

std::string join(const std::vector<std::string>& words, std::string_view between) {
    std::string out;
    for (const std::string& word : words) {
        if (!out.empty()) out += between;
        out += word;
    }
    return out;
}

// Suggests one flow for each group that has a POST on a literal path and at least one read, update
// or delete on the same path plus a parameter. With POST /users, GET /users/:id and DELETE
// /users/:id, the group users gets "users: create, read, delete". The "/" and auth groups are
// skipped, as are keys already decided.
std::vector<Suggestion> suggest_flows(const ApiMap& map, const BenchLayout& layout, std::span<const Flow> flows,
                                      const std::vector<std::string>& groups) {
    std::vector<Suggestion> out;
    const std::optional<FlowStep> login = login_step(map.endpoints);
    for (const std::string& group : groups) {
        if (group == "/" || group == "auth") continue;
        const std::string key = "crud:" + group;
        if (std::find(layout.decided.begin(), layout.decided.end(), key) != layout.decided.end()) continue;
        const std::vector<std::size_t> list = members(map.endpoints, group);
        std::optional<std::size_t> create;
        for (std::size_t i : list)
            if (map.endpoints[i].method == "POST" && is_literal_path(map.endpoints[i].path)) {
                create = i;
                break;
            }
        if (!create) continue;
        const std::vector<std::string_view> base = path_pieces(map.endpoints[*create].path);
        const std::optional<std::size_t> read = crud_member(map.endpoints, list, {"GET"}, base);
        const std::optional<std::size_t> update = crud_member(map.endpoints, list, {"PUT", "PATCH"}, base);
        const std::optional<std::size_t> remove = crud_member(map.endpoints, list, {"DELETE"}, base);
        if (!read && !update && !remove) continue;

        Suggestion suggestion;
        suggestion.key = key;
        if (login) suggestion.steps.push_back(*login);
        // Takes the steps so far, so the token saved by a login step is already known here.
        FlowStep made = step_from_endpoint(map.endpoints[*create], suggestion.steps);
        // Adds to the headers rather than replacing them, since an Authorization line may be there
        // already.
        made.headers = made.headers.empty() ? std::string(kJsonHeader) : made.headers + "\n" + std::string(kJsonHeader);
        made.body = "{}";
        // The saved id is what fills the path parameter of the read, update and delete steps.
        made.take = "id = $.id";
        suggestion.steps.push_back(std::move(made));
        std::vector<std::string> verbs = {"create"};
        // The order is that of the steps: delete has to come last, since the others need the
        // created item.
        const std::pair<std::optional<std::size_t>, const char*> rest[] = {{read, "read"}, {update, "update"}, {remove, "delete"}};
        for (const auto& [member, verb] : rest) {
            if (!member) continue;
            suggestion.steps.push_back(step_from_endpoint(map.endpoints[*member], suggestion.steps));
            verbs.emplace_back(verb);
        }
        suggestion.name = group + ": " + join(verbs, ", ");
        // Skips a suggestion whose name a flow already has. The key is not marked as decided, so
        // it can return once that flow is renamed or removed.
        const bool taken = std::any_of(flows.begin(), flows.end(), [&](const Flow& f) { return f.name == suggestion.name; });
        if (!taken) out.push_back(std::move(suggestion));
    }
    return out;
}

std::string link_label(const FlowStep& step) { return join(step_saved_names(step), ", "); }

}  // namespace

// Groups come in order of first appearance, with auth moved to the front and the rest left in
// order. That order sets the map's columns from left to right and the order of the suggestions.
std::vector<std::string> endpoint_groups(std::span<const Endpoint> endpoints) {
    std::vector<std::string> out;
    bool auth = false;
    for (const Endpoint& e : endpoints) {
        if (e.group == "auth") auth = true;
        if (std::find(out.begin(), out.end(), e.group) == out.end()) out.push_back(e.group);
    }
    if (auth) std::stable_partition(out.begin(), out.end(), [](const std::string& g) { return g == "auth"; });
    return out;
}

std::vector<std::string> step_saved_names(const FlowStep& step) {
    std::vector<std::string> out;
    // If the text does not parse, no names are returned at all, not even those from lines that are
    // well formed.
    auto takes = parse_take_lines(step.take);
    if (!takes) return out;
    for (const Take& take : *takes) out.push_back(take.name);
    return out;
}

// Builds a step whose path parameters are filled with names saved by earlier steps. An exact name
// wins; failing that, a name ending in "id" takes a saved id. With only id saved, parameter
// orderId becomes {{id}}, while parameter sku stays as written in the route.
FlowStep step_from_endpoint(const Endpoint& endpoint, std::span<const FlowStep> earlier) {
    std::vector<std::string> names;
    for (const FlowStep& step : earlier)
        for (std::string& name : step_saved_names(step)) names.push_back(std::move(name));
    auto has = [&](std::string_view name) { return std::find(names.begin(), names.end(), name) != names.end(); };

    FlowStep step;
    // ANY is not a method that can be sent, so GET is used for it.
    step.method = endpoint.method == "ANY" ? "GET" : endpoint.method;
    std::string url;
    bool first = true;
    for (std::string_view piece : path_segments(endpoint.path)) {
        if (!first) url += '/';
        first = false;
        if (!is_path_parameter(piece)) {
            url += piece;
            continue;
        }
        const std::string name = param_name(piece);
        const std::string lowered = core::ascii_lower(name);
        if (has(name)) url += "{{" + name + "}}";
        else if (lowered.size() >= 2 && lowered.ends_with("id") && has("id")) url += "{{id}}";
        else url += piece;
    }
    step.url = std::move(url);
    if (has("token")) step.headers = "Authorization: Bearer {{token}}";
    return step;
}

void rebuild_api_map(ApiMap& map, BenchLayout& layout, std::span<const scan::Route> routes, std::span<const Flow> flows,
                     std::span<const Request> checks) {
    const std::uint64_t fingerprint = map_fingerprint(layout, routes, flows, checks);
    // An empty map is always rebuilt, even if the stored value happens to equal the hash.
    if (fingerprint == map.fingerprint && !map.endpoints.empty()) return;
    map.fingerprint = fingerprint;

    // Saves positions under the old endpoints' keys before that list is replaced, so nodes that
    // were moved keep their place even if their index changes. Entries are not removed here, so an
    // endpoint that disappears and returns gets its old place back.
    for (std::size_t i = 0; i < std::min(map.endpoints.size(), map.positions.size()); ++i)
        layout.nodes[endpoint_key(map.endpoints[i])] = map.positions[i];

    std::vector<Endpoint> endpoints;
    for (const scan::Route& route : routes) {
        // Routes with the same method and path give one endpoint; the first one supplies the file
        // and line.
        const bool seen = std::any_of(endpoints.begin(), endpoints.end(),
                                      [&](const Endpoint& e) { return e.method == route.method && e.path == route.path; });
        if (seen) continue;
        endpoints.push_back({route.method, route.path, route.file,
                             static_cast<std::uint32_t>(std::min<std::uint64_t>(route.line, UINT32_MAX)),
                             path_group(route.path)});
    }
    // Each endpoint's piece count: a path of another length never matches.
    std::vector<std::size_t> pieces;
    for (const Endpoint& e : endpoints) pieces.push_back(path_pieces(e.path).size());
    // Gives a URL that matches no endpoint so far a node of its own, without file or line. Blank
    // URLs are ignored. pieces must grow together with endpoints, since both are read with the
    // same index.
    auto add_used = [&](std::string_view method, std::string_view url) {
        if (core::trim_white_space(url).empty()) return;
        std::string path = url_path(url);
        const std::size_t count = path_pieces(path).size();
        for (std::size_t i = 0; i < endpoints.size(); ++i)
            if (pieces[i] == count && endpoint_matches_path(endpoints[i], method, path)) return;
        // Worked out before path is moved into the new endpoint; after the move its text could no
        // longer be relied on.
        std::string group = path_group(path);
        endpoints.push_back({std::string(method), std::move(path), {}, 0, std::move(group)});
        pieces.push_back(count);
    };
    for (const Flow& flow : flows)
        for (const FlowStep& step : flow.steps) add_used(step.method, step.url);
    for (const Request& check : checks) add_used(check.method, check.url);
    map.endpoints = std::move(endpoints);

    const std::vector<std::string> groups = endpoint_groups(map.endpoints);
    std::vector<NodePosition> defaults(map.endpoints.size());
    for (std::size_t column = 0; column < groups.size(); ++column) {
        std::vector<std::size_t> list = members(map.endpoints, groups[column]);
        std::stable_sort(list.begin(), list.end(), [&](std::size_t a, std::size_t b) {
            return endpoint_order_key(map.endpoints[a]) < endpoint_order_key(map.endpoints[b]);
        });
        // Column is the group and row the place in sorted order: the second endpoint of the third
        // group lands at 2 * kMapColumnWidth, 1 * kMapRowHeight. These defaults count only where
        // no saved position exists.
        for (std::size_t row = 0; row < list.size(); ++row)
            defaults[list[row]] = {static_cast<float>(column) * kMapColumnWidth, static_cast<float>(row) * kMapRowHeight};
    }
    map.positions.clear();
    for (std::size_t i = 0; i < map.endpoints.size(); ++i) {
        const auto kept = layout.nodes.find(endpoint_key(map.endpoints[i]));
        map.positions.push_back(kept != layout.nodes.end() ? kept->second : defaults[i]);
    }

    map.suggestions = suggest_flows(map, layout, flows, groups);

    map.links.clear();
    std::vector<bool> used(map.endpoints.size(), false);
    map.suggested_only.assign(map.endpoints.size(), false);
    // find_endpoint for every step of the flows and suggestions, with each
    // endpoint's piece count and plainness worked out once: a path of
    // another length never matches.
    std::vector<std::size_t> counts;
    std::vector<bool> literal;
    for (const Endpoint& e : map.endpoints) {
        counts.push_back(path_pieces(e.path).size());
        literal.push_back(is_literal_path(e.path));
    }
    // Returns one entry per step, empty where nothing matches, so index j means the same in both
    // lists. A literal path ends the search and beats a parameter path met earlier: for /users/me,
    // a literal /users/me wins over /users/:id.
    auto resolve = [&](const std::vector<FlowStep>& steps) {
        std::vector<std::optional<std::size_t>> out;
        for (const FlowStep& step : steps) {
            const std::string path = url_path(step.url);
            const std::size_t count = path_pieces(path).size();
            std::optional<std::size_t> found, first;
            for (std::size_t i = 0; i < map.endpoints.size() && !found; ++i) {
                if (counts[i] != count || !endpoint_matches_path(map.endpoints[i], step.method, path)) continue;
                if (literal[i]) found = i;
                else if (!first) first = i;
            }
            out.push_back(found ? found : first);
        }
        return out;
    };
    for (std::size_t f = 0; f < flows.size(); ++f) {
        const auto at = resolve(flows[f].steps);
        for (std::size_t j = 0; j < at.size(); ++j) {
            if (!at[j]) continue;
            used[*at[j]] = true;
            // Links join neighbouring steps only; if the middle one of three matches no endpoint,
            // no link is drawn across the gap. The number comes from flow and step: flow 2, step 3
            // gives 2004, and it stays unique as long as no flow has more than 1000 links.
            if (j + 1 < at.size() && at[j + 1])
                map.links.push_back({std::pair{f, j}, link_label(flows[f].steps[j]), *at[j], *at[j + 1],
                                     static_cast<std::uint32_t>(f * 1000 + 1 + j)});
        }
    }
    for (std::size_t s = 0; s < map.suggestions.size(); ++s) {
        const auto at = resolve(map.suggestions[s].steps);
        for (std::size_t j = 0; j < at.size(); ++j) {
            if (!at[j]) continue;
            // Relies on used being filled for all flows already, so this loop must come second.
            if (!used[*at[j]]) map.suggested_only[*at[j]] = true;
            // An empty first member marks the link as suggested. Numbers start at 10,000,000 to
            // keep clear of those of flows: suggestion 1, step 2 gives 10,000,102. A hundred per
            // suggestion is enough, as one has at most five steps.
            if (j + 1 < at.size() && at[j + 1])
                map.links.push_back({std::nullopt, link_label(map.suggestions[s].steps[j]), *at[j], *at[j + 1],
                                     static_cast<std::uint32_t>(10'000'000 + s * 100 + j)});
        }
    }
}

}  // namespace checks
