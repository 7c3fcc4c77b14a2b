#pragma once
// Where the threads that watch one service run send what they find.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "space/services/service.h"

namespace services {

// The open project's folder, stamped on every event, and the way to hand an
// event to the UI thread (and wake it). `send` returns false once the
// receiver has gone: the thread then stops.
struct ServiceNotifier {
    std::string project;
    std::function<bool(ServiceEvent)> send;
};

// Sends one event of the run `run` of entry `id`; false once the receiver has gone.
inline bool notify(const ServiceNotifier& notifier, std::uint64_t id, std::uint64_t run, ServiceEventKind event) {
    if (!notifier.send) return false;
    return notifier.send(ServiceEvent{notifier.project, id, run, std::move(event)});
}

}  // namespace services
