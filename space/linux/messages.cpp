/*
 * Handles what is clicked in the pack dialogs in two halves: apply_pack_message changes PackState
 * and returns an action number, and run_pack_message turns that number into a job or a feature
 * check through the host. The flags removing and restarting are raised in the first half and
 * lowered in the second when the job can't start, or later by the job's result. The stage
 * functions read the same state to place the user in the set-up. pack_offer_choice and
 * admit_cache_server record what asks for the pack before a dialog opens.
 */
#include "space/linux/messages.h"

#include <algorithm>
#include <array>
#include <memory>

namespace pack {

namespace {

// Has no case in run_pack_message, so it reaches the default; 0 can't mean nothing because it is
// the removal.
constexpr std::uint8_t kNothing = 2;

// Kinds 1 and 3: the main dialog or the manual one, or the virtualization
// dialog when the main one cannot help.
void open_main_or_manual(PackState& state, bool manual) {
    // With no name pending the earlier one stays. The reset is needed because a moved-from
    // optional still holds a value, which would replace asking at the next opening.
    if (state.pending_asking) {
        state.asking = std::move(state.pending_asking);
        state.pending_asking.reset();
    }
    // Without a check virtualization counts as not off, so the main dialog opens; the manual
    // dialog opens whatever the check says.
    const bool off = state.check && !state.check->virtualization_on;
    state.dialog = manual ? manual_dialog : off ? virtualization_dialog : main_dialog;
    state.saw_manual = false;
}

// A set-up that already runs has progress_kind 0 or 1, so a second click on continue starts
// nothing.
std::uint8_t continue_action(const PackState& state) { return state.progress_kind == no_setup ? 4 : kNothing; }

}  // namespace

std::uint8_t apply_pack_message(PackState& state, const PackMessage& message) {
    switch (message.kind) {
        case kAsk:
            state.pending_asking = message.name;
            return 3;
        case kOpenMain:
        case kDoItMyself:
            open_main_or_manual(state, message.kind == kDoItMyself);
            return 3;
        case kForget:
            state.pending_asking.reset();
            return kNothing;
        case kDismiss:
            state.dialog = no_dialog;
            // Also frees the step strip, which stays at step 1 while a restart is needed and no
            // set-up runs.
            state.restart_needed = false;
            return kNothing;
        case kContinue:
            state.dialog = main_dialog;
            return continue_action(state);
        case kReopen:
            // With saved steps the virtualization dialog shows while the set-up runs again; the
            // first progress report drops them and moves on to the main dialog.
            state.dialog = state.saved_steps ? virtualization_dialog : main_dialog;
            return continue_action(state);
        case kRestartNow:
            return 5;
        case kOpenSettings:
            state.dialog = settings_dialog;
            state.settings_result.reset();
            return kNothing;
        case kTickSetting: {
            // A tick toggles: from {1, 4}, setting 4 leaves {1}, then setting 2 gives {1, 2}. The
            // last result is dropped because it belongs to the earlier selection.
            auto at = std::ranges::find(state.ticked, message.setting);
            if (at != state.ticked.end())
                state.ticked.erase(at);
            else
                state.ticked.push_back(message.setting);
            state.settings_result.reset();
            return kNothing;
        }
        case kAddSettings:
            return state.ticked.empty() ? kNothing : 6;
        case kOpenRemove:
            state.dialog = remove_dialog;
            // Set at each opening, so a choice to delete the data doesn't carry over from an
            // earlier visit.
            state.keep_data = true;
            state.remove_error.reset();
            return kNothing;
        case kToggleKeep:
            state.keep_data = !state.keep_data;
            return kNothing;
        case kConfirmRemove:
            if (state.removing) return kNothing;
            state.removing = true;  // the server is taken out and stopped as the removal starts
            // run_pack_message treats 0 and 1 alike and reads keep_data from the state.
            return state.keep_data ? 1 : 0;
        case kNeedsVirtualization:
            state.asking = message.name;
            state.pending_asking.reset();
            state.dialog = virtualization_dialog;
            state.notice.reset();
            return kNothing;
        case kNotNow:
            state.pending_asking.reset();
            state.dialog = no_dialog;
            return kNothing;
        case kRestartForFirmware:
            // Without probed hardware there is no firmware help and so no job, and restarting
            // would stay set with no result to clear it.
            if (state.restarting || !state.hardware) return kNothing;
            state.restarting = true;
            state.notice.reset();
            return 8;
        default:
            return kNothing;
    }
}

// The first unmet condition decides. With virtualization on, vmp_state 0, wsl_state 2 and
// version_verdict 1 the stage is 3, even if the pack is registered. Stage 5 needs the same
// conditions as pack_ready, so the two must change together.
std::uint8_t setup_stage(const PackState& state) {
    if (!state.check) return 255;
    const FeatureCheck& check = *state.check;
    if (!check.virtualization_on) return 0;
    if (check.vmp_state != 0) return 1;
    if (check.wsl_state != 2) return 2;
    if (check.version_verdict == 1) return 3;
    if (!check.pack_registered) return 4;
    return 5;
}

int step_strip_index(const PackState& state) {
    static constexpr std::array<int, 6> kPhaseStep = {1, 1, 2, 2, 3, 3};
    static constexpr std::array<int, 6> kStageStep = {0, 1, 1, 1, 2, 4};
    // Phases past the table use its last entry: phase 9 is clamped to index 5 and gives step 3.
    auto phase_step = [](std::uint8_t phase) { return kPhaseStep[std::min<std::size_t>(phase, kPhaseStep.size() - 1)]; };
    // The order is the precedence: a running set-up hides a needed restart, which hides an old
    // failure, and only then does the feature check count.
    if (state.progress_kind != no_setup) return phase_step(state.progress_phase);
    if (state.restart_needed) return 1;
    if (state.failure) return phase_step(state.failure->phase);
    const std::uint8_t stage = setup_stage(state);
    // Must come before the table, which has entries for stages 0 to 5 only; stage 4 gives step 2
    // and stage 5 gives 4, all done.
    if (stage == 255) return -1;
    return kStageStep[stage];
}

std::optional<FirmwareHelp> firmware_help_for_restart(const PackState& state) {
    if (!state.hardware) return std::nullopt;
    return FirmwareHelp{state.asking, firmware_help_steps(*state.hardware)};
}

void run_pack_message(PackState& state, const PackMessage& message, const PackHost& host) {
    // False both when the host has no start_job and when it refuses, so callers undo their flags
    // on one test.
    auto start = [&](PackJob job) { return host.start_job && host.start_job(std::move(job)); };
    switch (apply_pack_message(state, message)) {
        case 0:
        case 1:
            // Stopping waits for the process: that happens on "pack-stop",
            // never here. The next reconcile finds the slot empty.
            if (state.server) {
                // The local pointer keeps the server alive if the job can't start, so it can still
                // be stopped here. The slot is reset because an optional that was moved from would
                // still count as a held server.
                auto server = std::make_shared<PackServer>(std::move(*state.server));
                state.server.reset();
                if (!start(StopServerJob{server})) server->stop();
            }
            if (!start(RemoveJob{state.keep_data})) {
                state.removing = false;
                state.remove_error = std::string(kWindowsOnly);
            }
            break;
        case 3:
        case 7:
            // One check at a time; if none could start the mark stays clear and a later message
            // can try again.
            if (!state.check_in_flight) state.check_in_flight = start_pack_check(host);
            break;
        case 4:
            // Set before the start so that the old failure and restart hint are gone while the
            // set-up runs; only progress_kind is put back if it can't start.
            state.progress_phase = 0;
            state.progress_kind = 0;
            state.failure.reset();
            state.restart_needed = false;
            if (!start(SetupJob{})) state.progress_kind = no_setup;
            break;
        case 5:
            (void)start(RestartJob{});
            break;
        case 6:
            (void)start(SettingsJob{state.ticked, state.snapshot ? state.snapshot->memory_gb : 8u});
            break;
        case 8:
            if (auto help = firmware_help_for_restart(state)) {
                if (!start(FirmwareRestartJob{std::move(*help), state.hardware->can_restart_to_firmware}))
                    state.restarting = false;
            }
            break;
        default:
            break;
    }
    // Runs after the switch for every message, so opening the settings reads the snapshot once and
    // later openings reuse it.
    if (state.dialog == settings_dialog && !state.snapshot) state.snapshot = read_wsl_snapshot();
    start_bios_probe(state, host);
}

std::vector<PackMessage> pack_offer_choice(std::uint8_t choice, std::string_view names) {
    switch (choice) {
        case kOpenMain:
        case kDoItMyself: return {PackMessage{kAsk, std::string(names), 0}, PackMessage{choice, {}, 0}};
        case kForget: return {PackMessage{kForget, {}, 0}};
        case kOpenSettings: return {PackMessage{kOpenSettings, {}, 0}};
        case kNeedsVirtualization: return {PackMessage{kNeedsVirtualization, std::string(names), 0}};
        default: return {};
    }
}

// With the pack not ready, a first "Valkey" is admitted and a second one is held back; the name is
// recorded in both cases.
bool admit_cache_server(PackState& state, std::string_view name, bool kind_listed) {
    if (pack_ready(state.check)) return true;
    state.pending_asking = std::string(name);
    return !kind_listed;
}

void continue_pack_setup(PackState& state, const PackHost& host) {
    run_pack_message(state, PackMessage{kContinue, {}, 0}, host);
}

}  // namespace pack
