#include "space/zen/state.h"

namespace zen {

void apply_agent_report(ZenState& zen, std::uint64_t terminal, bool busy, bool needs_you, const ZenHost& host) {
    if (!host.terminal(terminal)) return;
    zen.agent_busy[terminal] = busy;
    host.repaint();
    if (zen.notch) zen.notch->state.dirty = true;
    // An agent done while the window is away calls the user back; one
    // that works again has nothing to say.
    if (!busy && (host.window_place().stepped_aside || zen.mode || zen.pill.shown))
        raise_alert(zen, terminal, needs_you ? AlertKind::NeedsYou : AlertKind::Done, host);
    else if (busy && zen.alert.terminal == terminal)
        dismiss_alert(zen, host);
    consider_pill(zen, host);
}

void end_zen_mode(ZenState& zen) {
    zen.mode = false;
    close_floats(zen);
}

void apply_agent_hook_alert(ZenState& zen, std::uint64_t terminal, AlertKind kind, bool window_focused,
                            const ZenHost& host) {
    if (!host.terminal(terminal)) return;
    if (window_focused && !zen.pill.shown) return;  // the user is looking
    raise_alert(zen, terminal, kind, host);
    if (zen.notch) zen.notch->state.dirty = true;
    host.repaint();
}

}  // namespace zen
