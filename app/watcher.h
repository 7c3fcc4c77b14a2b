#pragma once
// The open project's folder watch: a thread that gathers the changes under
// the folder and, once they have settled for two seconds, asks the App for
// one project refresh. It ends by itself when the watch generation moves on
// (another project opened, or the project closed).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "app/wake.h"

namespace app {

using WatchGeneration = std::shared_ptr<std::atomic<std::uint64_t>>;

inline constexpr std::uint32_t watch_wait_ms = 250;
inline constexpr auto watch_quiet_time = std::chrono::seconds(2);

// The thread's body: runs until the shared generation differs from
// `generation`, the App is gone, or the folder can no longer be watched
// (then one refresh with both flags tells the App to look again).
void watch_project_folder(std::string folder, bool start, std::uint64_t generation, WatchGeneration shared,
                          WakeHandle wake);

// Moves the generation on (stopping any earlier watch) and starts a watch of
// `folder` on a thread of its own. False when the thread could not start.
bool start_project_watch(const WakeHandle& wake, const WatchGeneration& shared, std::string folder, bool start);
// Stops the running watch within one wait.
void stop_project_watch(const WatchGeneration& shared);

}  // namespace app
