#pragma once
// The pack panel's jobs: "pack-setup" runs the set-up and reports its
// progress and outcome, "pack-restart" restarts the PC (plainly, or into its
// firmware settings after keeping the help steps in bios.json),
// "pack-settings" adds the ticked settings to .wslconfig, "pack-remove"
// removes the pack and "pack-bios" probes the hardware. Each runs once on a
// detached thread of its own with copies of its inputs and hands its result
// back through the host; none touches the pack's state.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "space/linux/firmware.h"
#include "space/linux/pack.h"
#include "space/linux/setup.h"
#include "space/linux/wslconfig.h"

namespace pack {

struct SetupJob {};
struct RestartJob {};  // the plain restart
struct FirmwareRestartJob {
    FirmwareHelp help;
    bool can_restart_to_firmware = false;
};
struct SettingsJob {
    std::vector<std::uint8_t> ids;
    std::uint32_t memory_gb = 8;
};
struct RemoveJob {
    bool keep_data = false;
};
struct BiosJob {};
// Stops a server taken out of the pack's state (its process, its job);
// reports nothing: the state no longer holds it.
struct StopServerJob {
    std::shared_ptr<PackServer> server;
};
using PackJob = std::variant<SetupJob, RestartJob, FirmwareRestartJob, SettingsJob, RemoveJob, BiosJob, StopServerJob>;

// The thread's name of a job.
std::string_view pack_job_name(const PackJob& job);

// What the jobs run; the system's own unless a test says else.
struct PackJobSteps {
    std::string folder;  // the pack folder
    std::function<SetupOutcome(const SetupProgress&)> setup;
    // shutdown.exe /r /t 0: none when Windows is restarting, else the words.
    std::function<std::optional<std::string>()> restart;
    std::function<std::uint8_t()> restart_into_firmware;
    // Sets the command that starts the program after the next logon, or
    // deletes it (none).
    std::function<void(std::optional<std::string>)> set_runonce;
    std::optional<std::string> continue_command;
    std::function<SettingsResult(const std::vector<std::uint8_t>&, std::uint32_t)> add_settings;
    std::function<std::expected<void, std::string>(bool keep_data)> remove;
    std::function<HardwareProbe()> probe;
};
PackJobSteps system_job_steps();

using PackPost = std::function<void(PackResult)>;

// Runs the job on the calling thread, handing back what it reports.
void run_pack_job(const PackJob& job, const PackJobSteps& steps, const PackPost& post);

// Starts the job on its named, detached thread with the system's steps.
// False where the system has no WSL: nothing starts.
bool start_pack_job(const PackPost& post, PackJob job);

}  // namespace pack
