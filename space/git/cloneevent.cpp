/*
 * Turns the events of one running clone into the next state of the dialog that started it. Start
 * and progress events put it in the cloning state; a result closes it or moves it to editing,
 * sign-in or failed. Start and progress return early, so only a result reaches the step that drops
 * the cached folder state.
 */
#include "space/git/cloneevent.h"

#include <algorithm>

namespace git {

bool apply_clone_event(std::optional<CloneDialog>& dialog, const CloneEvent& event) {
    if (!dialog) return false;  // a late event of a dialog the user closed
    if (const auto* started = std::get_if<CloneStarted>(&event)) {
        mark_clone_started(*dialog, started->target);
        return true;
    }
    if (const auto* progress = std::get_if<CloneProgress>(&event)) {
        // Capped at 100, so a report of 120 shows as 100 and doesn't overrun the bar.
        dialog->state = CloneCloning{progress->phase, true, std::min<std::uint8_t>(progress->percent, 100)};
        return true;
    }
    const auto& result = std::get<CloneResult>(event);
    if (std::holds_alternative<Cloned>(result)) {
        dialog.reset();
    } else if (std::holds_alternative<GitMissing>(result)) {
        dialog->state = CloneFormFailed{std::string(kGitMissingText)};
    } else if (std::holds_alternative<CloneCancelled>(result)) {
        dialog->state = CloneEditing{};
    } else if (const auto* needed = std::get_if<SignInNeeded>(&result)) {
        CloneAskSignIn ask;
        ask.token_mode = needed->https;
        ask.kept_sign_in_failed = needed->had_sign_in;
        dialog->state = std::move(ask);
    } else if (const auto* failed = std::get_if<CloneFailed>(&result)) {
        dialog->state = CloneFormFailed{failed->message};
    }
    // The folder may have been made or removed: look at it again.
    if (dialog) dialog->cached_state.reset();
    return true;
}

}  // namespace git
