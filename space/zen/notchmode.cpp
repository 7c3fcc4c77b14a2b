/*
 * Joins the notch to the program: the host's terminals become capsules, pointer events go through
 * `handle_notch_event`, and the action that comes back is carried out on the host or the Zen
 * state. Most changes only mark the notch dirty, and `tick_notch` updates it when it is dirty or
 * due. The mode decides what an action means: Leave quits the program in Zen mode and brings the
 * main window back otherwise.
 */
#include "space/zen/notchmode.h"

#include <bit>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/config.h"
#include "space/zen/floats.h"
#include "space/zen/notchpreview.h"
#include "space/zen/state.h"

namespace zen {

namespace {

using Clock = std::chrono::steady_clock;

// The notch object stays after `hide_notch`, so its existence alone doesn't mean it is in use; the
// main window must have stepped aside too.
bool notch_active(const ZenState& zen, const ZenHost& host) { return zen.notch && host.window_place().stepped_aside; }

// One capsule per terminal that is not closing; a terminal wants the user
// when it rang the bell while the user looked elsewhere, or when its
// agent's last report through the Zen pipe says it waits.
std::vector<NotchCapsule> notch_capsules(const ZenState& zen, const ZenHost& host) {
    std::vector<NotchCapsule> capsules;
    for (const TerminalFacts& terminal : host.terminals()) {
        if (terminal.closing) continue;
        // A terminal without an entry has never reported and doesn't count as waiting; only a
        // stored false does.
        const auto state = zen.agent_busy.find(terminal.id);
        const bool waiting = state != zen.agent_busy.end() && !state->second;
        // In Zen mode a terminal in a visible float is in view already.
        const bool shown = zen.mode && shown_in_float(zen, terminal.id);
        // In Zen mode only a waiting agent counts, and not one already in view. Outside it the
        // bell is enough as well.
        capsules.push_back({terminal.id, zen.mode ? waiting && !shown : terminal.attention || waiting, shown});
    }
    return capsules;
}

void update(ZenState& zen, Clock::time_point now, const ZenHost& host) {
    const std::vector<NotchCapsule> capsules = notch_capsules(zen, host);
    // Empty when no preview could be made, which is passed on as null. The local must live until
    // `update_notch` returns, because only a pointer to it is handed over.
    const std::optional<NotchPreview> preview = notch_card_preview(zen.notch->state, host);
    update_notch(*zen.notch, capsules, preview ? &*preview : nullptr, host.main_window(), now);
}

void leave_notch(std::optional<std::uint64_t> to, const ZenHost& host) {
    host.ask(ShowWindow{});
    if (to) host.focus(*to);
}

// The first time Zen mode is entered (`zen_startup` not set yet), the
// program starts with the user's session from then on, and says so in
// config.toml, so that the settings show it and a later start asks nothing.
void first_zen_start_up(const ZenHost& host) {
    const std::string folder = host.settings_dir();
    if (folder.empty()) return;  // a host without a settings folder (a test's)
    // Any stored value ends this, a false as well, so a choice already made is left alone.
    if (core::load_config(folder).settings.zen_startup.has_value()) return;
    host.autostart(true);
    // A failed save is only reported. `zen_startup` then stays unset, and the next time Zen mode
    // is entered all this is tried again.
    if (auto saved = core::set_config_keys(folder, {{"zen_startup", "true"}}); !saved)
        std::fprintf(stderr, "tessaloo: %s\n", saved.error().c_str());
    host.starts_with_system();
}

}  // namespace

// Can be called again while the notch is up: the window and its state are reused, and only mode,
// side and page size are set anew. `toggle_zen_mode` relies on this to change the mode in place.
bool show_notch(ZenState& zen, const ZenHost& host) {
    const Clock::time_point now = host.now();
    if (!zen.notch) {
        const auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_1970).count();
        // A system clock set before 1970 gives a negative count, so a fixed seed takes its place.
        zen.notch = open_notch_window(now, nanoseconds > 0 ? static_cast<std::uint64_t>(nanoseconds) : 0x9E3779B9u);
        if (!zen.notch) return false;
    }
    zen.notch->state.zen = zen.mode;
    zen.notch->state.bottom = host.notch_at_bottom();
    // The page size differs between the modes, so the old scroll offset may be too large now;
    // `advance_notch` limits it.
    zen.notch->state.per_page = zen.mode ? kZenCapsulesPerPage : kCapsulesPerPage;
    zen.notch->state.dirty = true;
    update(zen, now, host);
    return true;
}

void move_notch(ZenState& zen, bool bottom, const ZenHost& host) {
    if (!zen.notch || zen.notch->state.bottom == bottom) return;
    zen.notch->state.bottom = bottom;
    zen.notch->state.dirty = true;
    // A hidden notch only takes note of its new side.
    if (zen.notch->visible) update(zen, host.now(), host);
}

void hide_notch(ZenState& zen) {
    if (zen.notch) hide_notch(*zen.notch);
}

void toggle_zen_mode(ZenState& zen, const ZenHost& host) {
    if (zen.mode) {
        end_zen_mode(zen);
        leave_notch(std::nullopt, host);
        return;
    }
    // Set before the notch is shown, since `show_notch` copies the mode into the notch's state and
    // picks the page size by it.
    zen.mode = true;
    first_zen_start_up(host);
    if (host.window_place().stepped_aside) {
        show_notch(zen, host);  // the notch changes its mode in place
        return;
    }
    // Without the window stepping aside there is no Zen mode, so the switch is taken back.
    if (!host.step_aside()) zen.mode = false;
}

void leave_compact_window(ZenState& zen, const ZenHost& host) {
    if (!host.window_place().compact) return;
    end_zen_mode(zen);
    leave_notch(std::nullopt, host);
}

// The return value says whether the notch was there to take the event, not whether anything came
// of it: an unknown action number and an event without effect both give true.
bool apply_notch_pointer(ZenState& zen, const plat::ev::NotchPointer& pointer, const ZenHost& host) {
    if (!notch_active(zen, host)) return false;
    NotchPointerEvent event;
    switch (pointer.action) {
        case 0: event = {NotchPointerKind::Move, pointer.x, pointer.y, 0}; break;
        case 1: event = {NotchPointerKind::Leave, 0, 0, 0}; break;
        case 2: event = {NotchPointerKind::Click, pointer.x, pointer.y, 0}; break;
        case 3: event = {NotchPointerKind::RightClick, pointer.x, pointer.y, 0}; break;
        // The wheel's delta travels as the bits of a float inside the integer `x`, so it must be
        // reinterpreted and not converted. A delta of 1.0 arrives as 1065353216.
        case 4: event = {NotchPointerKind::Wheel, 0, 0, std::bit_cast<float>(pointer.x)}; break;
        default: return true;
    }
    const Clock::time_point now = host.now();
    // Counted afresh instead of read from `capsule_count`, so paging already knows of terminals
    // opened or closed since the last update.
    const std::size_t live = notch_capsules(zen, host).size();
    const NotchAction action = handle_notch_event(zen.notch->state, event, live, now);
    // The move that reaches or leaves a clickable part changes the cursor,
    // not the update after it.
    host.notch_cursor(zen.notch->state.hand_cursor);
    if (zen.mode) {
        switch (action.kind) {
            case NotchActionKind::Leave: host.ask(views::act::QuitApp{}); return true;
            case NotchActionKind::Float:
                float_terminal(zen, action.terminal, host);
                // Floating, creating or closing a terminal can change the capsules or which of
                // them are in view, so the notch is updated without waiting for its next wake.
                zen.notch->state.dirty = true;
                return true;
            case NotchActionKind::NewTerminal:
                new_terminal_here(zen, host);
                zen.notch->state.dirty = true;
                return true;
            case NotchActionKind::Close:
                close_float_terminal(zen, action.terminal, host);
                zen.notch->state.dirty = true;
                return true;
            case NotchActionKind::CardOpened:
            case NotchActionKind::Redraw: zen.notch->state.dirty = true; return true;
            case NotchActionKind::TrayMenu: open_tray_menu(zen, action.at.x, action.at.y, host); return true;
            default: return true;
        }
    }
    switch (action.kind) {
        case NotchActionKind::Leave: leave_notch(std::nullopt, host); return true;
        case NotchActionKind::LeaveTo: leave_notch(action.terminal, host); return true;
        case NotchActionKind::CardOpened:
            // Outside Zen mode an opened card counts as having looked at the terminal.
            host.seen(action.terminal);
            zen.notch->state.dirty = true;
            return true;
        case NotchActionKind::Redraw: zen.notch->state.dirty = true; return true;
        case NotchActionKind::TrayMenu: open_tray_menu(zen, action.at.x, action.at.y, host); return true;
        default: return true;
    }
}

std::optional<Clock::time_point> tick_notch(ZenState& zen, Clock::time_point now, const ZenHost& host) {
    if (!notch_active(zen, host)) return std::nullopt;
    if (zen.notch->state.dirty || now >= notch_window_next_wake(*zen.notch)) update(zen, now, host);
    // Asked again after the update, because the update moves the wake time. An empty result, as
    // above, means that the notch needs no wake at all.
    return notch_window_next_wake(*zen.notch);
}

}  // namespace zen
