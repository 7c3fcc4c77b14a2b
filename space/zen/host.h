#pragma once
// What Zen needs of the rest of the program, handed in as a host of
// callbacks so that the floats, the notch, the pill, the alert and the tray
// menu run the same in a test: the host's terminals by id (their grids to
// paint, keys to send, sizes to set, ending them), the fonts and colours,
// the main window (shown, hidden, stepped aside), quitting, notices,
// repainting and the clock.
//
// Everything here runs on the UI thread.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/palette.h"
#include "plat/events.h"
#include "plat/popup.h"
#include "plat/window_handle.h"
#include "render/canvas.h"
#include "render/fonts.h"
#include "space/agents/commandline.h"
#include "space/views/frame_input.h"
#include "space/views/input.h"
#include "space/zen/requests.h"
#include "term/selection.h"
#include "term/terminal.h"

namespace zen {

// A key the main window or a float reports: one of the table's, or typed text.
using Key = std::variant<plat::KeyCode, std::string>;

// One of the host's terminals as the notch, the pill and the alert count it.
struct TerminalFacts {
    std::uint64_t id = 0;
    bool closing = false;
    bool attention = false;  // rang the bell while the user looked elsewhere
    agents::AgentKind agent = agents::AgentKind::None;  // the coding agent its last command line started
    bool session = false;    // its agent's hooks reported a session
    bool working = false;    // its agent works on a prompt, as its hooks say
};

// A live terminal's grid and the view of it that a float shares with its
// card, valid until the host's terminals change.
struct TerminalView {
    term::Terminal& grid;
    std::optional<term::CellSelection>& selection;
    float& scroll;         // rows back from the live screen, as drawn
    float& scroll_target;  // where the scroll glides to
    agents::AgentKind agent = agents::AgentKind::None;
    // The pane's own colours, where it was given them in place of the theme's.
    std::optional<std::uint32_t> background, foreground;
};

// Where and how a terminal's cells are painted: as a float shows them (at
// the terminal's scroll, with its selection), or its live screen alone.
struct GridPaint {
    std::int32_t x = 0, y = 0;  // the grid's top-left pixel
    bool scrolled = false;      // at the terminal's scroll, its selection shown
    bool cursor = false;
};

// The main window as Zen sees it.
struct WindowPlace {
    bool stepped_aside = false;   // the notch stands in for it
    bool hidden_to_tray = false;  // only the tray brings it back
    bool compact = false;         // Zen mode's compact panel beside the notch
};

// What a key is to a float when it is one of the main window's shortcuts.
enum class FloatShortcut { None, Copy, Paste, NewTerminal, NextPane, Other };

struct ZenHost {
    // The terminals, in card order, the closing ones too.
    std::function<std::vector<TerminalFacts>()> terminals;
    // A terminal that lives (not closing); none once it has gone. What
    // follows reaches live terminals only and does nothing (or gives
    // nothing) for one that has gone.
    std::function<std::optional<TerminalView>(std::uint64_t)> terminal;
    std::function<std::optional<std::string>(std::uint64_t)> folder;      // its shell's folder as last reported
    std::function<std::string(std::uint64_t)> title;                      // its card's title
    std::function<std::optional<std::string>(std::uint64_t)> space_name;  // the open space it belongs to
    std::function<void(std::uint64_t, std::string_view)> send;   // typed text, as the card would send it
    std::function<void(std::uint64_t, std::string_view)> write;  // bytes for its program as they are (reports)
    // Its grid and pseudo-console to this many cells.
    std::function<void(std::uint64_t, int cols, int rows)> resize;
    // Its cells on the canvas in the font and colours, as GridPaint says.
    std::function<void(std::uint64_t, render::Canvas&, render::SizedFont&, const core::TerminalPalette&,
                       const GridPaint&)>
        paint;
    std::function<void(std::uint64_t)> seen;   // the user looked at it: its bell is answered
    std::function<void(std::uint64_t)> focus;  // the main window's focus goes to it
    std::function<void(std::uint64_t)> end;    // closes it, ending its program
    // A terminal started in the background in the folder (without one, the
    // open project's): its id, or why it could not start.
    std::function<std::expected<std::uint64_t, std::string>(std::optional<std::string> folder)> new_terminal;
    std::function<std::string(std::string_view folder)> cd_command;  // the line that takes the shell there

    // Keys: the modifiers as the last modifier event left them, a key as the
    // views read it, the bytes a terminal program expects for it, and the
    // main window's shortcut it is.
    std::function<plat::ev::Modifiers()> modifiers;
    std::function<views::KeyEvent(const Key&)> key_event;
    std::function<std::string(const Key&, bool app_cursor_keys)> encode_key;
    std::function<FloatShortcut(const Key&, bool has_selection)> shortcut;
    std::function<std::string()> composition;  // what the input method is composing

    // Fonts and colours.
    std::function<render::SizedFont(float scale)> terminal_font;  // by the user's font settings
    std::function<render::SizedFont*()> pane_font;  // the panes' current font; none before the first
    std::function<const core::PaletteSet&()> palettes;
    std::function<int()> theme;
    std::function<views::UiColours()> colours;  // the views' colours of the theme
    std::function<float()> ui_scale;

    // The main window.
    std::function<plat::WindowHandle()> main_window;
    std::function<WindowPlace()> window_place;
    std::function<void(const ZenRequest&)> ask;  // shown whole or as the compact panel, or the program quits
    std::function<bool()> step_aside;           // for the notch; false when it could not come up
    std::function<void()> hide_window;          // for the pill

    // The notch's cursor: the hand over a part that a click acts on, else
    // the arrow; it changes at once when the pointer is over the notch.
    std::function<void(bool hand)> notch_cursor;
    // The work area and DPI of the monitor under a point of the screen.
    std::function<plat::WorkArea(plat::ScreenPoint)> monitor_at;

    // The settings: the notch's side, and for the first entry into Zen
    // mode the settings folder (empty: none), the start-with-the-system
    // entry written (and what Zen mode left behind tidied), and the settings
    // showing that the program starts with the system.
    std::function<bool()> notch_at_bottom;
    std::function<std::string()> settings_dir;
    std::function<void(bool autostart)> autostart;
    std::function<void()> starts_with_system;

    std::function<void(std::string)> notice;
    std::function<void()> repaint;  // the main window
    std::function<std::chrono::steady_clock::time_point()> now;
};

}  // namespace zen
