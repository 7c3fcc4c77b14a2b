#pragma once
// The key store browser as a feature of the open project: its record, whether
// it is shown, and the worker each opening starts. The record outlives a
// closing (its figures, keys and selection are there at the next opening)
// but not a change of project.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "space/redis/browser.h"
#include "space/redis/endpoint.h"
#include "space/redis/requests.h"

namespace redis {

// What the browser needs of the rest of the program.
struct RedisHost {
    std::optional<std::string> project;  // the open project's folder
    // Starts a worker for `endpoint` whose reports carry `serial` and come
    // back as App events; empty where no worker can report (no channel).
    std::function<Link(Endpoint endpoint, std::uint64_t serial)> start_worker;
};

struct RedisState {
    RedisBrowser browser;
    bool open = false;
    std::string project;       // whose record `browser` is; empty before the first opening
    std::uint64_t serial = 0;  // of the newest link
    std::uint64_t revision = 0;  // raised whenever what the browser shows may have changed
};

// The largest .env read for REDIS_URL.
inline constexpr std::size_t kMaxEnvBytes = 1024 * 1024;

// The server the project names: REDIS_URL of its .env, else this computer's
// usual port. The error says why the URL or the file can't be used.
std::expected<Endpoint, std::string> project_endpoint(std::string_view project);

// Opens the browser on the project's server with a new worker; a URL that
// can't be used opens it on the screen that says why.
void open_browser(RedisState& state, const RedisHost& host);
// Stops the worker and drops the keys, values and server facts it read;
// the user's choices (tab, database, pattern, filter, split) stay for the
// next opening, which reads afresh.
void drop_key_store_connection(RedisState& state);
// Closes the browser: its connection dropped as above.
void close_browser(RedisState& state);
// Closes the browser and forgets the record (another project opens).
void forget_browser(RedisState& state);

void apply_request(RedisState& state, const BrowserRequest& request, const RedisHost& host);
// Applies a worker's report to the record; a report of a link no longer
// open is dropped. True when it changed what the browser shows.
bool apply_report(RedisState& state, const Event& event);

}  // namespace redis
