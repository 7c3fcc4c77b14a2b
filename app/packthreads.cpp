/*
 * Moves the pack's slow steps onto detached threads and posts each outcome back through the wake
 * handle. The workers hold copies of the handle, steps and check they use, so the starters can
 * return at once and their arguments may go away. The App-level starters first ask whether the
 * host has WSL, then pass the system's own steps or check to the lower-level ones. A poll is two
 * threads in a row: the first sleeps, then starts an ordinary check thread.
 */
#include "app/packthreads.h"

#include <system_error>
#include <thread>
#include <utility>

#include "app/app.h"
#include "app/wake.h"
#include "core/fatal.h"
#include "plat/host.h"
#include "plat/threadname.h"

namespace app {

namespace {

// Without its worker the pack's state would wait for a report for ever.
template <typename Body>
void start_detached(const char* name, Body body) {
    // std::thread reports a failed start by throwing std::system_error, so the catch covers the
    // start and not what the body does later on its own thread.
    try {
        // Only the pointer of the name is captured, so it must stay valid after this call; the
        // callers here pass string literals.
        std::thread([name, body = std::move(body)]() mutable {
            plat::name_this_thread(name);
            body();
        }).detach();
    } catch (const std::system_error& error) {
        core::fatal(std::string("failed to spawn thread: ") + error.what());
    }
}

}  // namespace

bool start_pack_worker(const WakeHandle& wake, pack::ServerAction action, const PackWorkerSteps& steps) {
    auto report = [wake](pack::ServerEvent event) {
        (void)wake_app(wake, PackJobDone{pack::PackResult{std::move(event)}});
    };
    switch (action.action) {
        case 1:
            start_detached("pack-warm", [report, warm = steps.warm] { report(pack::warm_pack_server(warm)); });
            return true;
        case 2:
            // The generation is fixed when the wait starts, so the report names the idle period it
            // belongs to even if a newer one began during the sleep.
            start_detached("pack-idle", [report, idle = steps.idle, generation = action.generation] {
                std::this_thread::sleep_for(idle);
                report(pack::IdleExpired{generation});
            });
            return true;
        case 3:
            start_detached("pack-stop",
                           [report, run_wsl = steps.run_wsl] { report(pack::Stopped{pack::stop_pack_distro(run_wsl)}); });
            return true;
        default:
            return false;
    }
}

bool start_pack_thread(App& app, int kind, std::uint64_t value) {
    // The pack is a WSL distribution: where there is no WSL (Linux itself)
    // there is no pack to keep warm or stop, so nothing starts.
    if (!plat::has_wsl()) return false;
    // The value becomes the action's generation, which only kind 2 reads.
    return start_pack_worker(app.wake, {kind, value}, PackWorkerSteps{});
}

void spawn_pack_check(const WakeHandle& wake, FeatureCheckRun check) {
    start_detached("pack-check", [wake, check = std::move(check)] { (void)wake_app(wake, PackPoll{check()}); });
}

void delayed_pack_check(const WakeHandle& wake, std::chrono::milliseconds delay, FeatureCheckRun check) {
    // This blocks the calling thread for the whole delay, so it belongs on a worker.
    std::this_thread::sleep_for(delay);
    spawn_pack_check(wake, std::move(check));
}

void start_pack_poll_worker(const WakeHandle& wake, std::chrono::milliseconds delay, FeatureCheckRun check) {
    start_detached("pack-poll",
                   [wake, delay, check = std::move(check)] { delayed_pack_check(wake, delay, check); });
}

bool start_pack_check(App& app) {
    if (!plat::has_wsl()) return false;
    spawn_pack_check(app.wake, [] { return pack::check_features(); });
    return true;
}

bool start_pack_poll(App& app) {
    if (!plat::has_wsl()) return false;
    start_pack_poll_worker(app.wake, kPackPollWait, [] { return pack::check_features(); });
    return true;
}

}  // namespace app
