/*
 * Keeps PackState in step with what the workers report. Feature checks enter through
 * apply_feature_check and other results through apply_pack_result, which sends server events to
 * apply_server_event and the rest to apply_pack_event and then reconcile_pack_server. These
 * functions start no worker themselves but return what should start next. Idle timers are matched
 * by generation, so an expiry from an earlier arming has no effect. Reconciling clears
 * server_wanted, so want_pack_server has to run again afterwards for the wish to last.
 */
#include "space/linux/pack.h"

namespace pack {

// No check yet means not ready. Only verdict 1, an older WSL, blocks; other verdicts pass.
bool pack_ready(const std::optional<FeatureCheck>& check) {
    return check && check->virtualization_on && check->wsl_state == 2 && check->vmp_state == 0 &&
           check->version_verdict != 1 && check->pack_registered;
}

bool apply_feature_check(PackState& state, const FeatureCheck& check) {
    state.check = check;
    ++state.statuses;
    state.check_in_flight = false;
    bool poll = false;
    if (!check.virtualization_on) {
        // While a set-up runs the main dialog stays open, so its progress remains in view.
        if (state.dialog == main_dialog && state.progress_kind == no_setup) {
            state.dialog = virtualization_dialog;
            state.notice.reset();
        } else if (state.dialog == manual_dialog) {
            poll = true;
        }
    } else if (check.wsl_state != 2 || check.vmp_state != 0) {
        poll = state.dialog == manual_dialog;
    } else {
        // Nothing needs to ask for the pack any more once it is ready; with an older WSL or no
        // pack the name is kept for the next dialog.
        if (check.version_verdict != 1 && check.pack_registered) state.pending_asking.reset();
        // Both Windows features are on, so the manual part is over and polling ends, even if the
        // pack itself is still to be installed.
        if (state.dialog == manual_dialog) {
            state.dialog = main_dialog;
            state.saw_manual = true;
        }
    }
    // Raised again at once because the caller starts the next poll; run_pack_message then doesn't
    // start another check beside it.
    if (poll) state.check_in_flight = true;
    return poll;
}

namespace {

// Each arming takes a new number: after arming as 4 and again as 5, an expiry that carries 4 is
// ignored. The returned 2 is the pack-idle action.
int arm_idle(PackState& state) {
    ++state.idle_counter;
    state.idle_armed = true;
    state.idle_generation = state.idle_counter;
    return 2;
}

void set_failed(PackState& state, std::string operation, std::string error) {
    state.server_state = ServerState::Failed;
    state.failed_operation = std::move(operation);
    state.server_failure = std::move(error);
}

// Leaving Failed clears both texts, so they never describe an earlier failure.
void set_state(PackState& state, ServerState next) {
    state.server_state = next;
    state.failed_operation.clear();
    state.server_failure.clear();
}

// The start result: a failure text, a running server, or none.
int apply_start_result(PackState& state, const std::optional<std::string>& error, bool running) {
    if (error)
        set_failed(state, "start", *error);
    else
        set_state(state, running ? ServerState::Running : ServerState::Off);
    // Whatever timer was armed belongs to the time before this start. A new one is armed only for
    // a running server that nothing wants.
    state.idle_armed = false;
    if (state.server_wanted || state.server_state != ServerState::Running) return 0;
    return arm_idle(state);
}

int apply_stop_result(PackState& state, const std::optional<std::string>& error, bool setup_running) {
    if (error) set_failed(state, "stop", *error);
    // A server that became wanted during the stop is started again, unless a set-up is running,
    // which can deliver a server of its own. The new Starting state also wipes a stop failure
    // recorded just above.
    if (setup_running || !state.server_wanted) return 0;
    if (state.server_state == ServerState::Starting || state.server_state == ServerState::Running) return 0;
    set_state(state, ServerState::Starting);
    return 1;
}

}  // namespace

ServerAction apply_server_event(PackState& state, ServerEvent&& event) {
    if (const auto* failed = std::get_if<StartFailed>(&event)) return {apply_start_result(state, failed->error, false), 0};
    if (auto* started = std::get_if<Started>(&event)) {
        // A second server is stopped at once (it is dropped with the event);
        // the one held stays.
        if (!state.server) state.server = std::move(started->server);
        // Braced initializers are evaluated left to right, so the generation is read after
        // arm_idle has raised it. Swapping the two would send the timer out with a stale number.
        return {apply_start_result(state, std::nullopt, true), state.idle_generation};
    }
    if (std::holds_alternative<Absent>(event)) return {apply_start_result(state, std::nullopt, false), state.idle_generation};
    if (const auto* expired = std::get_if<IdleExpired>(&event)) {
        // A re-armed timer makes an older expiry stale.
        if (!state.idle_armed || state.idle_generation != expired->generation) return {};
        // A wanted server is spared, and its timer waits once more: with no
        // worker left to expire it, the server would outlive what wanted it.
        if (state.server_wanted) return {2, state.idle_generation};
        // The timer is spent either way, but only a server in the Running state is stopped.
        state.idle_armed = false;
        if (state.server_state != ServerState::Running) return {};
        set_state(state, ServerState::Off);
        state.server.reset();
        return {3, 0};
    }
    const auto& stopped = std::get<Stopped>(event);
    return {apply_stop_result(state, stopped.error, state.progress_kind != no_setup), 0};
}

ServerAction reconcile_pack_server(PackState& state) {
    ServerAction action;
    // Makes the recorded state follow the slot: a server delivered by the set-up turns Off into
    // Running, and an empty slot turns Starting or Running into Off. Failed without a server is
    // left alone, so its text survives.
    if (state.server) {
        if (state.server_state != ServerState::Running) {
            set_state(state, ServerState::Running);
            // Reads server_wanted, so it has to come before the wish is cleared below.
            if (!state.server_wanted && !state.idle_armed) action = {arm_idle(state), state.idle_generation};
        }
    } else if (state.server_state == ServerState::Starting || state.server_state == ServerState::Running) {
        set_state(state, ServerState::Off);
        state.idle_armed = false;
    }
    state.server_wanted = false;
    // A wanted server gets its timer here. If the set-up delivers one while a dialog is open, the
    // branch above arms nothing and this returns action 2 with a new generation; if it is still
    // wanted at expiry, apply_server_event sends the same generation again.
    if (!state.idle_armed &&
        (state.server_state == ServerState::Starting || state.server_state == ServerState::Running))
        return {arm_idle(state), state.idle_generation};
    return action;
}

void want_pack_server(PackState& state, bool pack_cache_running) {
    state.server_wanted = pack_cache_running || state.dialog != no_dialog;
}

namespace {

void leave_virtualization_dialog(PackState& state) {
    state.saved_steps.reset();
    // Only this dialog is replaced; a settings or removal dialog opened in the meantime stays.
    if (state.dialog == virtualization_dialog) state.dialog = main_dialog;
}

constexpr std::string_view kNoPlainRestart = "Windows didn't restart. Restart from the Start menu and use the key below.";

}  // namespace

bool apply_pack_event(PackState& state, PackResult&& result) {
    if (const auto* progress = std::get_if<SetupProgressed>(&result)) {
        state.progress_phase = progress->phase;
        // Both values differ from no_setup, so a progress report by itself marks the set-up as
        // running.
        state.progress_kind = progress->known ? 1 : 0;
        state.progress_fraction = progress->fraction;
        leave_virtualization_dialog(state);
        return false;
    }
    if (auto* outcome = std::get_if<SetupOutcome>(&result)) {
        state.progress_kind = no_setup;
        // Returns before the saved steps are dropped, in line with run_setup, which keeps
        // bios.json for this kind alone. The failure isn't stored, as the dialog itself says what
        // to do.
        if (const auto* failed = std::get_if<SetupFailure>(outcome); failed && failed->kind == 0) {
            state.dialog = virtualization_dialog;
            state.notice.reset();
            return true;
        }
        leave_virtualization_dialog(state);
        if (std::holds_alternative<RestartNeeded>(*outcome)) {
            state.restart_needed = true;
        } else if (auto* failed = std::get_if<SetupFailure>(outcome)) {
            state.failure = std::move(*failed);
        } else {
            state.server.reset();  // a server already held is stopped first
            state.server = std::move(std::get<PackServer>(*outcome));
        }
        return true;
    }
    if (const auto* removed = std::get_if<Removed>(&result)) {
        state.removing = false;
        if (removed->error) {
            state.remove_error = removed->error;
        } else {
            state.dialog = main_dialog;
            // The old check would still call the pack registered. Without it setup_stage gives 255
            // until the check asked for by the returned true arrives.
            state.check.reset();
        }
        return true;
    }
    if (auto* settings = std::get_if<SettingsResult>(&result)) {
        // The ticks stay when the settings weren't added, so the user can try again with the same
        // selection.
        if (std::holds_alternative<Added>(*settings)) {
            state.ticked.clear();
            state.snapshot = read_wsl_snapshot();
        }
        state.settings_result = std::move(*settings);
        return false;
    }
    if (auto* probe = std::get_if<HardwareProbe>(&result)) {
        state.hardware = std::move(*probe);
        state.probing = false;
        return false;
    }
    if (const auto* restarted = std::get_if<FirmwareRestarted>(&result)) {
        state.restarting = false;
        if (restarted->result == kRestartPromptClosed) {
            state.notice = "The admin prompt was closed, so your PC didn't restart.";
        } else if (restarted->result == kRestartAccepted) {
            state.notice.reset();
        } else if (state.hardware && state.hardware->can_restart_to_firmware) {
            state.notice = "This PC can't restart straight into its settings: use its key below.";
            // From now on the dialog offers the plain restart with the setup key.
            state.hardware->can_restart_to_firmware = false;
        } else {
            // Reached when the plain restart failed: after a failed firmware restart clears
            // can_restart_to_firmware, the next try goes through steps.restart instead.
            state.notice = std::string(kNoPlainRestart);
        }
        return false;
    }
    return false;
}

PackStep apply_pack_result(PackState& state, PackResult&& result) {
    // Server events skip the reconcile step, which would clear server_wanted.
    if (auto* event = std::get_if<ServerEvent>(&result)) return {false, apply_server_event(state, std::move(*event))};
    const bool check = apply_pack_event(state, std::move(result));
    // Reconciling comes second because apply_pack_event may have just filled the server slot.
    return {check, reconcile_pack_server(state)};
}

WarmSteps system_warm_steps() { return {pack_is_registered, start_pack_server}; }

ServerEvent warm_pack_server(const WarmSteps& steps) {
    // Absent leads to Off, not Failed, so a missing pack shows no error.
    if (!steps.registered()) return Absent{};
    auto server = steps.start();
    if (!server) return StartFailed{server.error()};
    // StartFailed carries no server, so one that doesn't answer has to be stopped here, while it
    // is still held.
    if (auto route = wait_for_pack_server(*server); !route) {
        stop_pack_server(std::move(*server));
        return StartFailed{route.error()};
    }
    return Started{std::move(*server)};
}

}  // namespace pack
