/*
 * Ties the key store browser's record to the worker that feeds it: requests open or close the
 * browser, and a worker's events reach the record only after their serial is checked. Opening,
 * closing and a change of project all work on the one RedisState. Its serial counter outlives each
 * record, and its revision rises on opening, closing and an accepted event.
 */
#include "space/redis/redisstate.h"

#include <utility>

#include "core/path.h"
#include "core/projectfile.h"

namespace redis {

std::expected<Endpoint, std::string> project_endpoint(std::string_view project) {
    const std::string env = core::path_to_utf8(core::path_from_utf8(project) / ".env");
    auto text = core::read_project_file(project, env, kMaxEnvBytes);
    // A missing file is no error: like a file without the URL, it gives the default Endpoint.
    if (!text && text.error().missing) return Endpoint{};
    if (!text) return std::unexpected("The project's .env can't be read for REDIS_URL: " + text.error().message);
    std::optional<std::string> url = redis_url_of_env(*text);
    if (!url) return Endpoint{};
    return parse_url(*url);
}

void open_browser(RedisState& state, const RedisHost& host) {
    if (!host.project) return;
    if (state.project != *host.project) {
        forget_browser(state);
        state.project = *host.project;
    }
    disconnect(state.browser);
    // Set before the endpoint is known, so that a failure below still leaves the browser shown,
    // with its reason in link_state.
    state.open = true;
    ++state.revision;
    RedisBrowser& b = state.browser;
    auto endpoint = project_endpoint(*host.project);
    if (!endpoint) {
        b.link_state = {ConnState::Kind::NotSupported, endpoint.error()};
        return;
    }
    b.address = endpoint->address();
    if (!host.start_worker) {
        b.link_state = {ConnState::Kind::Disconnected, "The browser's worker could not start."};
        return;
    }
    // The serial is raised before the worker gets it, so a new link never shares the number of an
    // earlier one.
    attach(b, host.start_worker(std::move(*endpoint), ++state.serial));
    // A worker starts without the client list; the tab shown may want it.
    if (b.tab == 2) b.outbox.emplace_back(Watch{true});
}

void drop_key_store_connection(RedisState& state) {
    RedisBrowser& b = state.browser;
    disconnect(b);
    // What the connection read goes with it; the user's own choices stay,
    // and the generations keep counting so that no late batch matches.
    RedisBrowser fresh;
    fresh.client_sort = b.client_sort;
    fresh.pattern_input = std::move(b.pattern_input);
    fresh.pattern = std::move(b.pattern);
    fresh.scan_generation = b.scan_generation + 1;
    fresh.read_generation = b.read_generation + 1;
    fresh.tab = b.tab;
    fresh.database = b.database;
    fresh.type_filter = b.type_filter;
    fresh.split = b.split;
    fresh.tree_mode = b.tree_mode;
    b = std::move(fresh);
}

void close_browser(RedisState& state) {
    if (!state.open && !state.browser.link) return;
    drop_key_store_connection(state);
    state.open = false;
    ++state.revision;
}

void forget_browser(RedisState& state) {
    close_browser(state);
    // Only after the closing, which needs the old record's link to disconnect it. The serial is
    // not reset.
    state.browser = RedisBrowser{};
    state.project.clear();
}

void apply_request(RedisState& state, const BrowserRequest& request, const RedisHost& host) {
    if (std::holds_alternative<OpenBrowser>(request))
        open_browser(state, host);
    else
        close_browser(state);
}

bool apply_report(RedisState& state, const Event& event) {
    // With link 4 open, a late event of link 3 stops here and leaves the revision alone.
    if (!state.browser.link || event.link != state.browser.link->serial) return false;
    apply_event(state.browser, event);
    ++state.revision;
    return true;
}

}  // namespace redis
