/*
 * Carries one PackJob from the UI thread to a detached thread and its result back. start_pack_job
 * moves the job and a copy of the post callback into the thread, which names itself, builds the
 * system's steps and calls run_pack_job to pick a branch by the job's type. The work goes through
 * the functions in PackJobSteps, so other steps can be put in their place. Set-up may post
 * progress before its outcome, a plain restart posts only when it fails, and stopping a server
 * posts nothing.
 */
#include "space/linux/jobs.h"

#include <system_error>
#include <utility>

#include "core/fatal.h"
#include "plat/detached.h"
#include "plat/host.h"
#include "plat/paths.h"
#include "plat/runonce.h"
#include "plat/threadname.h"
#include "space/linux/adminstep.h"
#include "space/linux/wsl.h"

namespace pack {

namespace {

// One overload for each alternative of PackJob: std::visit doesn't compile if a new job type lacks
// one. The views point at string literals, so they stay valid after the visitor is gone.
struct JobName {
    std::string_view operator()(const SetupJob&) const { return "pack-setup"; }
    std::string_view operator()(const RestartJob&) const { return "pack-restart"; }
    std::string_view operator()(const FirmwareRestartJob&) const { return "pack-restart"; }
    std::string_view operator()(const SettingsJob&) const { return "pack-settings"; }
    std::string_view operator()(const RemoveJob&) const { return "pack-remove"; }
    std::string_view operator()(const BiosJob&) const { return "pack-bios"; }
    std::string_view operator()(const StopServerJob&) const { return "pack-stop"; }
};

void run_setup(const PackJobSteps& steps, const PackPost& post) {
    SetupOutcome outcome = steps.setup([&](std::uint8_t phase, bool known, float fraction) {
        post(SetupProgressed{phase, known, fraction});
    });
    // With virtualization still off the firmware help stays for after the
    // next restart; any other end makes it stale.
    const auto* failed = std::get_if<SetupFailure>(&outcome);
    // Kind 0 is the failure that apply_pack_event answers with the virtualization dialog, so it
    // alone keeps the file. Success, a needed restart and a failure of kind 3 all delete it,
    // before the outcome is posted.
    if (!failed || failed->kind != 0) delete_bios_json(steps.folder);
    post(std::move(outcome));
}

void run_plain_restart(const PackJobSteps& steps, const PackPost& post) {
    const std::optional<std::string> failed = steps.restart();
    if (!failed) return;  // Windows is restarting
    SetupFailure failure;
    failure.title = "Windows didn't restart";
    failure.text = "Restart your PC from the Start menu. tessaloo goes on by itself after.";
    failure.detail = *failed;
    // Must not be 0: apply_pack_event would then open the virtualization dialog and drop this
    // title and text instead of storing them in state.failure.
    failure.kind = 3;
    failure.phase = kPhaseRestart;
    post(SetupOutcome{std::move(failure)});
}

std::uint8_t run_firmware_restart(const FirmwareRestartJob& job, const PackJobSteps& steps) {
    (void)write_bios_json(job.help, steps.folder);
    // Set before either restart is tried, because once Windows accepts one this thread may not get
    // to run further.
    steps.set_runonce(steps.continue_command);
    if (job.can_restart_to_firmware) {
        const std::uint8_t result = steps.restart_into_firmware();
        // A closed prompt means no restart is coming, so both preparations are undone; otherwise
        // the program would start by itself at the next logon. Other results keep them, also for a
        // restart done by hand.
        if (result == kRestartPromptClosed) {
            steps.set_runonce(std::nullopt);
            delete_bios_json(steps.folder);
        }
        return result;
    }
    // A returned value is the failure text; only the result byte goes on from here.
    return steps.restart() ? kRestartFailed : kRestartAccepted;
}

}  // namespace

std::string_view pack_job_name(const PackJob& job) { return std::visit(JobName{}, job); }

PackJobSteps system_job_steps() {
    PackJobSteps steps;
    steps.folder = pack_folder();
    steps.setup = setup_pack;
    steps.restart = [] {
        const EnableSystem system = system_enable_step();
        return restart_pc([&](const std::vector<std::string>& args) {
            return system.run(system.system_program("shutdown.exe"), args);
        });
    };
    steps.restart_into_firmware = [] { return pack::restart_into_firmware(plat::program_path(), plat::run_elevated); };
    steps.set_runonce = [](std::optional<std::string> command) {
        (void)plat::set_runonce_command(command ? std::optional<std::string_view>(*command) : std::nullopt);
    };
    steps.continue_command = pack::continue_command(plat::program_path());
    steps.add_settings = add_wsl_settings;
    // The folder is copied into the closure, so it doesn't depend on where this steps object is
    // moved.
    steps.remove = [folder = steps.folder](bool keep_data) { return remove_pack(pack::run_wsl, folder, keep_data); };
    steps.probe = probe_hardware;
    return steps;
}

void run_pack_job(const PackJob& job, const PackJobSteps& steps, const PackPost& post) {
    if (std::holds_alternative<SetupJob>(job)) {
        run_setup(steps, post);
    } else if (std::holds_alternative<RestartJob>(job)) {
        run_plain_restart(steps, post);
    } else if (const auto* firmware = std::get_if<FirmwareRestartJob>(&job)) {
        post(FirmwareRestarted{run_firmware_restart(*firmware, steps)});
    } else if (const auto* settings = std::get_if<SettingsJob>(&job)) {
        post(steps.add_settings(settings->ids, settings->memory_gb));
    } else if (const auto* remove = std::get_if<RemoveJob>(&job)) {
        auto removed = steps.remove(remove->keep_data);
        post(Removed{removed ? std::nullopt : std::optional<std::string>(removed.error())});
    } else if (const auto* stop = std::get_if<StopServerJob>(&job)) {
        if (stop->server) stop->server->stop();
    } else {
        // The last branch takes whatever is left, now BiosJob; a new job type needs its own branch
        // above or it would probe the hardware.
        post(steps.probe());
    }
}

bool start_pack_job(const PackPost& post, PackJob job) {
    // The pack is a WSL distribution: without WSL there is nothing to set
    // up, restart for or remove.
    if (!plat::has_wsl()) return false;
    try {
        plat::start_detached([post, job = std::move(job)] {
            plat::name_this_thread(pack_job_name(job));
            run_pack_job(job, system_job_steps(), post);
        });
    } catch (const std::system_error& error) {
        core::fatal(std::string("failed to spawn thread: ") + error.what());
    }
    return true;
}

}  // namespace pack
