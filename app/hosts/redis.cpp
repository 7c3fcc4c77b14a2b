/*
 * Builds the key store browser's host from the open project's folder and a way to start workers.
 */
#include "app/hosts/redis.h"

#include <utility>

#include "app/app.h"
#include "app/events.h"
#include "space/redis/worker.h"

namespace app {

redis::RedisHost redis_host(App& app) {
    redis::RedisHost host;
    if (app.project.open) host.project = app.project.open->folder;
    // Without a channel start_worker stays empty, so a caller must test it before calling.
    if (app.wake.channel)
        host.start_worker = [wake = app.wake](redis::Endpoint endpoint, std::uint64_t serial) {
            return redis::start_worker(std::move(endpoint), serial,
                                       [wake](redis::Event event) { wake_app(wake, AppEvent(std::move(event))); });
        };
    return host;
}

}  // namespace app
