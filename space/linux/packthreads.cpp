/*
 * Runs the pack's slow work on detached threads and feeds the results back into its state.
 * apply_pack_job and apply_pack_poll take a finished result, update the state and may start the
 * next worker, so the work goes on from result to result. The workers hold copies of what they
 * need and never touch PackState, so it needs no lock here as long as the apply functions stay on
 * one thread.
 */
#include "space/linux/packthreads.h"

#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "core/fatal.h"
#include "plat/detached.h"
#include "plat/host.h"
#include "plat/threadname.h"

namespace pack {

namespace {

// Without its worker the pack's state would wait for a report for ever.
template <typename Body>
void start_detached(const char* name, Body body) {
    try {
        // The name is kept as a pointer and must outlive the thread; the callers here pass string
        // literals.
        plat::start_detached([name, body = std::move(body)]() mutable {
            plat::name_this_thread(name);
            body();
        });
    } catch (const std::system_error& error) {
        core::fatal(std::string("failed to spawn thread: ") + error.what());
    }
}

}  // namespace

bool start_pack_worker(const PackHost& host, ServerAction action, const PackWorkerSteps& steps) {
    // Copies the callback out of the host, since a detached worker may outlive the reference given
    // here.
    auto report = [post = host.post_result](ServerEvent event) { post(PackResult{std::move(event)}); };
    switch (action.action) {
        case 1:
            start_detached("pack-warm", [report, warm = steps.warm] { report(warm_pack_server(warm)); });
            return true;
        case 2:
            // Nothing here cuts the sleep short, so the report carries the generation it began
            // with, by which a late one can be told from the current one.
            start_detached("pack-idle", [report, idle = steps.idle, generation = action.generation] {
                std::this_thread::sleep_for(idle);
                report(IdleExpired{generation});
            });
            return true;
        case 3:
            start_detached("pack-stop", [report, run_wsl = steps.run_wsl] { report(Stopped{stop_pack_distro(run_wsl)}); });
            return true;
        default:
            return false;
    }
}

bool start_pack_thread(const PackHost& host, ServerAction action) {
    // The pack is a WSL distribution: where there is no WSL (Linux itself)
    // there is no pack to keep warm or stop, so nothing starts.
    if (!plat::has_wsl()) return false;
    return start_pack_worker(host, action, PackWorkerSteps{});
}

void spawn_pack_check(const PackHost& host, FeatureCheckRun check) {
    start_detached("pack-check", [post = host.post_check, check = std::move(check)] { post(check()); });
}

void delayed_pack_check(const PackHost& host, std::chrono::milliseconds delay, FeatureCheckRun check) {
    // Blocks the calling thread for the whole delay, so it belongs on a worker.
    std::this_thread::sleep_for(delay);
    spawn_pack_check(host, std::move(check));
}

void start_pack_poll_worker(const PackHost& host, std::chrono::milliseconds delay, FeatureCheckRun check) {
    start_detached("pack-poll", [host, delay, check = std::move(check)] { delayed_pack_check(host, delay, check); });
}

bool start_pack_check(const PackHost& host) {
    if (!plat::has_wsl()) return false;
    spawn_pack_check(host, [] { return check_features(); });
    return true;
}

bool start_pack_poll(const PackHost& host) {
    if (!plat::has_wsl()) return false;
    start_pack_poll_worker(host, kPackPollWait, [] { return check_features(); });
    return true;
}

void start_bios_probe(PackState& state, const PackHost& host) {
    if (state.dialog != virtualization_dialog || state.hardware || state.probing) return;
    // Stays false when no job started, so a later call can try again.
    state.probing = host.start_job && host.start_job(BiosJob{});
}

void apply_pack_poll(PackState& state, const FeatureCheck& check, const PackHost& host) {
    // If the poll can't start, the flag has to be cleared, or apply_pack_job would never start
    // another check.
    if (apply_feature_check(state, check) && !start_pack_poll(host)) state.check_in_flight = false;
    start_bios_probe(state, host);
}

void apply_pack_job(PackState& state, PackResult&& result, const PackHost& host) {
    const PackStep step = apply_pack_result(state, std::move(result));
    if (step.check && !state.check_in_flight) state.check_in_flight = start_pack_check(host);
    start_pack_thread(host, step.server);
    start_bios_probe(state, host);
}

}  // namespace pack
