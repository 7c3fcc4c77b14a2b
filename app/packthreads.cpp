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

bool start_pack_worker(const WakeHandle& wake, pack::ServerAction action, std::chrono::milliseconds idle,
                       pack::WslRunner run_wsl) {
    auto report = [wake](pack::ServerEvent event) {
        (void)wake_app(wake, PackJobDone{pack::PackResult{std::move(event)}});
    };
    try {
        switch (action.action) {
            case 2:
                std::thread([report, idle, generation = action.generation] {
                    plat::name_this_thread("pack-idle");
                    std::this_thread::sleep_for(idle);
                    report(pack::IdleExpired{generation});
                }).detach();
                return true;
            case 3:
                std::thread([report, run_wsl = std::move(run_wsl)] {
                    plat::name_this_thread("pack-stop");
                    report(pack::Stopped{pack::stop_pack_distro(run_wsl)});
                }).detach();
                return true;
            default:
                // 1 would start the pack server in the distribution, which this
                // version does not have yet; 0 asks for nothing.
                return false;
        }
    } catch (const std::system_error& error) {
        // Without its worker the pack's state would wait for a report for ever.
        core::fatal(std::string("failed to spawn thread: ") + error.what());
    }
}

bool start_pack_thread(App& app, int kind, std::uint64_t value) {
    // The pack is a WSL distribution: where there is no WSL (Linux itself)
    // there is no pack to keep warm or stop, so nothing starts.
    if (!plat::has_wsl()) return false;
    return start_pack_worker(app.wake, {kind, value}, kPackIdleTime, pack::run_wsl);
}

}  // namespace app
