#include "space/services/probe.h"

#include <thread>

#include "plat/detached.h"
#include "plat/loopback.h"
#include "plat/threadname.h"

namespace services {

ProbeWorld real_probe_world() {
    ProbeWorld world;
    world.now = [] { return std::chrono::steady_clock::now(); };
    world.sleep = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); };
    world.connect = [](std::uint16_t port, std::chrono::milliseconds limit) {
        return plat::connect_localhost(port, limit).has_value();
    };
    return world;
}

void readiness_probe(ProbeHandle probe, const ServiceNotifier& notifier, std::uint64_t id, std::uint64_t run,
                     const ProbeWorld& world) {
    auto since = world.now();
    std::uint32_t last_port = 0;
    bool reported = false;
    while (!probe->stop.load()) {
        const std::uint32_t port = probe->port.load();
        if (port != last_port) {
            last_port = port;
            since = world.now();
            reported = false;
        }
        const auto port16 = static_cast<std::uint16_t>(port);
        if (port16 != 0 && world.connect(port16, kProbeConnectLimit) &&
            !(world.holder && world.holder(port16) == plat::PortHolder::another)) {
            if (!probe->stop.load()) notify(notifier, id, run, Answered{port16});
            return;
        }
        // A service need not say its port (nor say the right one): the
        // sockets its processes listen on tell it.
        if (world.listening)
            for (std::uint16_t listened : world.listening()) {
                if (listened == port16 || !world.connect(listened, kProbeConnectLimit)) continue;
                if (!probe->stop.load()) notify(notifier, id, run, Answered{listened, true});
                return;
            }
        if (port16 == 0) {
            world.sleep(reported ? kProbeSlowPause : kProbeFastPause);
            continue;
        }
        if (!reported && world.now() - since >= kProbeQuietLimit) {
            reported = true;
            if (!probe->stop.load() && !notify(notifier, id, run, NotAnswering{port16})) return;
        }
        world.sleep(reported ? kProbeSlowPause : kProbeFastPause);
    }
}

ProbeHandle start_readiness_probe(ServiceNotifier notifier, std::uint64_t id, std::uint64_t run, ProbeWorld world) {
    auto probe = std::make_shared<ProbeSlot>();
    plat::start_detached([probe, notifier = std::move(notifier), id, run, world = std::move(world)] {
        plat::name_this_thread("tessaloo-ready");
        readiness_probe(probe, notifier, id, run, world);
    });
    return probe;
}

}  // namespace services
