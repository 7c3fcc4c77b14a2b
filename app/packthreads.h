#pragma once
// The Linux pack's workers: "pack-warm" starts the pack server and waits
// for its answer, "pack-idle" waits out the idle time and reports its
// generation, "pack-stop" stops the pack's WSL distribution, "pack-check"
// runs the feature check and "pack-poll" runs it again after a pause. Each
// runs once on a detached thread of its own and reports one event.

#include <chrono>
#include <cstdint>
#include <functional>

#include "space/linux/features.h"
#include "space/linux/pack.h"
#include "space/linux/wsl.h"

namespace app {

struct App;
struct WakeHandle;

inline constexpr std::chrono::seconds kPackIdleTime{300};
inline constexpr std::chrono::seconds kPackPollWait{3};

// What the server workers run; the system's own unless a test says else.
struct PackWorkerSteps {
    std::chrono::milliseconds idle = kPackIdleTime;
    pack::WslRunner run_wsl = pack::run_wsl;
    pack::WarmSteps warm = pack::system_warm_steps();
};

// Starts the worker for a server action (1 pack-warm, 2 pack-idle with the
// value as its generation, 3 pack-stop; 0 nothing) on systems that have
// WSL. False when no thread was started.
bool start_pack_thread(App& app, int kind, std::uint64_t value);

// The same with the workers' steps given.
bool start_pack_worker(const WakeHandle& wake, pack::ServerAction action, const PackWorkerSteps& steps);

using FeatureCheckRun = std::function<pack::FeatureCheck()>;

// "pack-check": runs the check and hands its result back as PackPoll.
void spawn_pack_check(const WakeHandle& wake, FeatureCheckRun check);
// Sleeps for `delay`, then starts the pack check (the body of "pack-poll").
void delayed_pack_check(const WakeHandle& wake, std::chrono::milliseconds delay, FeatureCheckRun check);
// "pack-poll" with the given pause.
void start_pack_poll_worker(const WakeHandle& wake, std::chrono::milliseconds delay, FeatureCheckRun check);

// The App's own starters: on systems that have WSL they start the thread
// with the system's feature check and answer true; elsewhere nothing.
bool start_pack_check(App& app);
bool start_pack_poll(App& app);

}  // namespace app
