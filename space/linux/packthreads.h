#pragma once
// The Linux pack's workers: "pack-warm" starts the pack server and waits
// for its answer, "pack-idle" waits out the idle time and reports its
// generation, "pack-stop" stops the pack's WSL distribution, "pack-check"
// runs the feature check and "pack-poll" runs it again after a pause. Each
// runs once on a detached thread of its own and reports one result through
// the host; the UI thread then applies it to the pack's state.

#include <chrono>
#include <cstdint>
#include <functional>

#include "space/linux/features.h"
#include "space/linux/jobs.h"
#include "space/linux/pack.h"
#include "space/linux/wsl.h"

namespace pack {

inline constexpr std::chrono::seconds kPackIdleTime{300};
inline constexpr std::chrono::seconds kPackPollWait{3};

// What the workers need of the App: how their one report reaches the UI
// thread. Both are called on the worker's own thread.
struct PackHost {
    std::function<void(PackResult)> post_result;
    std::function<void(FeatureCheck)> post_check;
    // Starts a panel job whose one result goes to post_result; false when
    // none started. Called on the UI thread.
    std::function<bool(PackJob)> start_job;
};

// What the server workers run; the system's own unless a test says else.
struct PackWorkerSteps {
    std::chrono::milliseconds idle = kPackIdleTime;
    WslRunner run_wsl = pack::run_wsl;
    WarmSteps warm = system_warm_steps();
};

// Starts the worker for a server action (1 pack-warm, 2 pack-idle with its
// generation, 3 pack-stop; 0 nothing) on systems that have WSL. False when
// no thread was started.
bool start_pack_thread(const PackHost& host, ServerAction action);

// The same with the workers' steps given.
bool start_pack_worker(const PackHost& host, ServerAction action, const PackWorkerSteps& steps);

using FeatureCheckRun = std::function<FeatureCheck()>;

// "pack-check": runs the check and hands its result back.
void spawn_pack_check(const PackHost& host, FeatureCheckRun check);
// Sleeps for `delay`, then starts the pack check (the body of "pack-poll").
void delayed_pack_check(const PackHost& host, std::chrono::milliseconds delay, FeatureCheckRun check);
// "pack-poll" with the given pause.
void start_pack_poll_worker(const PackHost& host, std::chrono::milliseconds delay, FeatureCheckRun check);

// The system's own starters: on systems that have WSL they start the thread
// with the system's feature check and answer true; elsewhere nothing.
bool start_pack_check(const PackHost& host);
bool start_pack_poll(const PackHost& host);

// Starts the probe once while the virtualization dialog waits for it.
void start_bios_probe(PackState& state, const PackHost& host);

// A feature check's result on the UI thread. While the manual set-up dialog
// waits for Windows the check runs again after a pause; where no poll can
// start, nothing is in flight.
void apply_pack_poll(PackState& state, const FeatureCheck& check, const PackHost& host);
// A worker's result on the UI thread: the state follows it, a fresh check
// starts when one is asked for and none runs, and so does the server's next
// worker.
void apply_pack_job(PackState& state, PackResult&& result, const PackHost& host);

}  // namespace pack
