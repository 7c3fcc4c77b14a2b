#pragma once
// The worker that talks to the key store for one browser link: it takes
// the browser's requests in order on its own thread, refreshes the figures
// every two seconds while connected, and reports through `report`.

#include <chrono>
#include <functional>

#include "space/redis/browser.h"
#include "space/redis/endpoint.h"

namespace redis {

inline constexpr std::chrono::milliseconds kRefreshEvery{2000};

using Report = std::function<void(Event)>;

// A link whose worker runs until it receives Stop or the link is dropped;
// `report` is called on the worker's thread, never after the link is gone.
Link start_worker(Endpoint endpoint, std::uint64_t serial, Report report);

}  // namespace redis
