#pragma once
// The Linux pack's server workers: "pack-idle" waits out the idle time and
// reports its generation, "pack-stop" stops the pack's WSL distribution.
// Each runs once on a thread of its own and reports one PackJobDone event.

#include <chrono>
#include <cstdint>

#include "space/linux/pack.h"
#include "space/linux/wsl.h"

namespace app {

struct App;
struct WakeHandle;

inline constexpr std::chrono::seconds kPackIdleTime{300};

// Starts the worker for a server action (1 pack-warm, 2 pack-idle with the
// value as its generation, 3 pack-stop; 0 nothing) on systems that have
// WSL. False when no thread was started.
bool start_pack_thread(App& app, int kind, std::uint64_t value);

// The same with the idle time and the way wsl.exe is run given.
bool start_pack_worker(const WakeHandle& wake, pack::ServerAction action, std::chrono::milliseconds idle,
                       pack::WslRunner run_wsl);

}  // namespace app
