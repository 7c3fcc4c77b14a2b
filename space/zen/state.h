#pragma once
// Zen's part of the App state: what the agents last reported through the
// Zen pipe, the notch, the alert, the pill, the floats and the tray menu,
// and whether Zen mode is on. Changed only on the UI thread, by the
// functions of the modules beside it, each given the host (host.h).

#include <cstdint>
#include <map>
#include <optional>

#include "space/zen/alertwindow.h"
#include "space/zen/floats.h"
#include "space/zen/notchwindow.h"
#include "space/zen/pillwindow.h"
#include "space/zen/traywindow.h"

namespace zen {

struct ZenState {
    // Each terminal's last Zen pipe report by terminal id: true while its
    // agent works, false once it waits for the user.
    std::map<std::uint64_t, bool> agent_busy;
    // The notch once made: it stands in for the main window closed into it.
    std::optional<NotchWindow> notch;
    Alert alert;  // the card that calls the user back to a terminal
    Pill pill;    // the orb in the corner while every agent works (the `zen` setting)
    bool setting = false;  // config.toml's `zen`
    Floats floats;         // terminals in windows of their own
    TrayMenu tray_menu;    // "Show tessaloo" and "Quit tessaloo", from the tray icon or the notch
    bool mode = false;     // Zen mode: the main window steps aside and the notch serves the agents
    bool has_tray = false;  // the tray can bring a hidden window back and quit the program
};

// What an agent's line through the Zen pipe does: the first live terminal
// of that id takes it (one that names none changes nothing); an agent done
// while the main window is away calls the user back, one that works again
// takes its alert away, and the pill considers the news.
void apply_agent_report(ZenState& zen, std::uint64_t terminal, bool busy, bool needs_you, const ZenHost& host);

// Zen mode ends: its floats close, their terminals running on in the main window.
void end_zen_mode(ZenState& zen);

// What a coding agent's Stop hook (its turn is over: Done) or Notification
// hook (it asks the user: NeedsYou) from a live terminal does: unless the
// user has the main window in focus and no pill stands in for it, the
// alert calls them back.
void apply_agent_hook_alert(ZenState& zen, std::uint64_t terminal, AlertKind kind, bool window_focused,
                            const ZenHost& host);

}  // namespace zen
