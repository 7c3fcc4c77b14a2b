#pragma once
// The readiness probe of a running service: a thread that tries the
// service's port on localhost until it answers, reporting Answered once it
// does and Not answering once per port when it has not within a minute.

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "plat/ports.h"
#include "space/services/notify.h"
#include "space/services/service.h"

namespace services {

// A port is tried twice a second for its first minute, then every two
// seconds after Not answering was reported; each try gives up after its limit.
inline constexpr std::chrono::milliseconds kProbeFastPause{500};
inline constexpr std::chrono::milliseconds kProbeSlowPause{2000};
inline constexpr std::chrono::milliseconds kProbeQuietLimit{60'000};
inline constexpr std::chrono::milliseconds kProbeConnectLimit{300};

// What the probe needs of the world, so that a test can run it on a fake
// clock with fake ports.
struct ProbeWorld {
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<void(std::chrono::milliseconds)> sleep;
    // True when a connection to localhost at the port was made (and closed) within the limit.
    std::function<bool(std::uint16_t port, std::chrono::milliseconds limit)> connect;
    // The ports the service's own process tree listens on; left empty when
    // they cannot be known.
    std::function<std::vector<std::uint16_t>()> listening;
    // Whose listener answers on a port; unset, or unknown, where the system
    // cannot tell, and then an answer is taken as the service's.
    std::function<plat::PortHolder(std::uint16_t port)> holder;
};

// The steady clock, real sleeps and real connections.
ProbeWorld real_probe_world();

// Thread body: probes the port in the slot until it answers or the slot's
// stop flag is set (then it sends nothing more). While the slot's port is
// unknown or silent, a port the service's own processes listen on that
// answers is reported instead, as listened. A port that answers from
// another process's listener (another user there first) is not the
// service's: it stays unanswered.
void readiness_probe(ProbeHandle probe, const ServiceNotifier& notifier, std::uint64_t id, std::uint64_t run,
                     const ProbeWorld& world);

// Starts the thread "tessaloo-ready" on a new slot (no port yet, not
// stopped) and returns the entry's reference to it: write a port to probe,
// set stop to end it.
ProbeHandle start_readiness_probe(ServiceNotifier notifier, std::uint64_t id, std::uint64_t run,
                                  ProbeWorld world = real_probe_world());

}  // namespace services
