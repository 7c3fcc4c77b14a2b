#pragma once
// The App state: built by the start-up, then owned by the event loop's handler
// and changed only on the UI thread.

#include <chrono>
#include <map>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/board/board.h"
#include "app/choices.h"
#include "app/dispatch.h"
#include "app/panes/findbar.h"
#include "app/mainwindow.h"
#include "space/notes/notes.h"
#include "space/checks/checksstate.h"
#include "space/db/dbstate.h"
#include "space/deps/depsstate.h"
#include "space/license/state.h"
#include "space/eco/state.h"
#include "space/git/gitstate.h"
#include "space/pg/pgstate.h"
#include "space/redis/redisstate.h"
#include "space/scan/stackstate.h"
#include "space/services/servicesstate.h"
#include "space/tasks/codemapstate.h"
#include "app/panes/pane.h"
#include "app/present.h"
#include "app/settingsrows.h"
#include "app/project/project.h"
#include "app/uistate.h"
#include "app/panes/zoom.h"
#include "app/events.h"
#include "core/palette.h"
#include "core/spaces.h"
#include "plat/window_handle.h"
#include "plat/window.h"
#include "render/fonts.h"
#include "space/agents/crew.h"
#include "space/agents/managerstate.h"
#include "space/agents/rolesview.h"
#include "space/views/overlay.h"
#include "space/views/state.h"
#include "space/tasks/state.h"
#include "space/zen/state.h"
#include "term/keys.h"
#include "term/relay.h"

namespace app {

// The settings the frame reads: config.toml's choices and what follows
// from them, the colours, and what the Zen rows reach beyond config.toml.
struct AppSettings {
    SettingChoices choices{};
    DerivedSettings derived;
    core::PaletteSet palettes{};
    int theme = core::kThemeDark;
    ZenRowEffects zen_row_effects;
};

// The main window itself: where it stands, its scale, and the requests to
// close or quit that are handled in the same turn.
struct MainWindow {
    plat::WindowHandle handle;
    float scale = 1.0f;
    bool focused = true;
    WindowPlacement placement;
    bool quit_requested = false;  // a quit asked for by the notch or a menu: handled in the same turn
    bool last_terminal_closed = false;  // the close action runs on the next event
    bool close_requested = false;       // the window's own close button: as the system's
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

// The software frame of the main window and what is to be painted next.
struct Screen {
    // Client-sized, blue-green-red words.
    std::vector<std::uint32_t> frame;
    std::int32_t frame_width = 0;
    std::int32_t frame_height = 0;
    bool needs_frame = true;  // the whole window is to be painted
    std::optional<core::Rect> dirty;  // else only this part (pane output)
    // The end of the earliest synchronised update still holding a pane back.
    std::optional<std::chrono::steady_clock::time_point> held_until;
    Presenter presenter;  // how the frame reaches the screen
    // The prompt's caret marker of the focused pane as last painted, while
    // its dots move (they are repainted at 15 frames a second), and the
    // clock they move by.
    std::optional<core::Rect> caret_marker;
    std::optional<core::Rect> ime_at;  // where the input method was last told the text cursor is
    std::optional<std::chrono::steady_clock::time_point> caret_tick;
    // The last key, click, focus change or output of the focused pane: the
    // marker's dots move for a few seconds after it, then stand still.
    std::chrono::steady_clock::time_point caret_stirred = std::chrono::steady_clock::now();
    // Counters of the statistics line, reset once a second.
    std::uint64_t draws = 0;
    std::uint64_t output_chunks = 0;
    bool animating = false;  // something moves: frames come at 60 per second
    std::optional<std::chrono::steady_clock::time_point> last_frame_at;  // a card is fading: frames come at 60 per second
    // Set by an idle step, cleared by any other event: an idle step while it
    // holds, before `rest_deadline`, was woken only for the statistics line.
    bool rested = false;
    std::optional<std::chrono::steady_clock::time_point> rest_deadline;  // the App's own, of that idle step
};

// The terminal panes, their fonts and the board their cards lie on.
struct Terminals {
    // In card order; `focused` at or past the end is none.
    std::vector<Pane> panes;
    std::size_t focused = 0;
    std::uint64_t next_id = 0;  // ids of panes and other objects
    std::size_t slider_position = 0;
    bool layout_changed = false;
    term::KeyModifiers modifiers;  // as the last modifier event left them
    // The panes' fonts, built for the canvas zoom step (current.pane draws the grids).
    PaneFonts pane_fonts;
    std::uint8_t zoom_step = default_zoom_step;
    // The proportional font of prose rows in coding agents' panes, made for
    // the pane font it was built beside.
    std::unique_ptr<render::SizedFont> prose_font;
    float prose_font_size = 0;  // the pane font's size and ascent it matches
    std::int32_t prose_font_ascent = 0;
    std::optional<FindBar> find_bar;  // a search over one pane, while open
    std::string composition;          // what the input method is composing
    // The project's terminals as cards on a board that pans (the Canvas
    // layout), and what a press on the board is doing: moving a card by its
    // header or panning the board.
    CanvasBoard board;
    // When a board card's activity badge next changes by itself.
    std::optional<std::chrono::steady_clock::time_point> card_activity_at;
};

// Pointer state of the main window, in client pixels.
struct Pointer {
    std::int32_t x = -1, y = -1;
    std::optional<std::uint64_t> selecting;  // the pane id of a selection drag
    struct PendingPress {
        std::uint64_t pane = 0;
        std::uint8_t button = 0;  // as reported: 0 left, 1 middle, 2 right
    };
    std::optional<PendingPress> pending_press;  // a press reported to a program
    struct ReportedCell {
        std::uint64_t pane = 0;
        int col = 0;
        std::size_t row = 0;  // absolute, as the hit gives it
        friend bool operator==(const ReportedCell&, const ReportedCell&) = default;
    };
    std::optional<ReportedCell> reported_cell;  // where the last move or drag was reported
    struct ScrollDrag {
        std::uint64_t pane = 0;
        std::int32_t grab = 0;  // pointer's distance below the thumb's top
    };
    std::optional<ScrollDrag> scroll_drag;
    // A pane's header pressed, and once the pointer has moved away, dragged
    // to another pane's card to change places with it.
    struct TabDrag {
        std::uint64_t pane = 0;
        std::int32_t press_x = 0, press_y = 0;
        bool moving = false;
    };
    std::optional<TabDrag> tab_drag;
    float wheel_rest = 0;  // fractional wheel notches not yet reported
    int cursor_shape = -1;  // the shape last set; none yet
    struct HoveredLink {
        std::uint64_t pane = 0;
        std::uint16_t link = 0;  // the grid's link id under the pointer
        friend bool operator==(const HoveredLink&, const HoveredLink&) = default;
    };
    std::optional<HoveredLink> hovered_link;     // underlined while the pointer rests on it
    std::optional<std::uint64_t> hovered_scrollbar;  // the pane whose scroll bar the pointer is over
};

// The quorl layer over the cards (no context in an App without a window)
// and the views drawn with it: the overlay, what its last frame changed,
// whether the pointer was over it, and the drag areas last given to the window.
struct UiLayer {
    MainViewState view;
    views::Overlay overlay;
    std::optional<agents::RolesDialog> roles_dialog;  // the Roles dialog, while open; drawn over the overlay
    bool eco_card_request = false;  // the title bar's Eco card opens at its next frame
    std::optional<core::Rect> damage;
    bool pointer_inside = false;
    bool input_unseen = false;  // the views took a click or move no frame of theirs has seen
    // The modifiers of the keys the views took that no frame of theirs has
    // seen (bit 0 Shift, 1 Ctrl, 2 Alt): a frame holds one set of modifiers.
    std::optional<std::uint8_t> unseen_key_modifiers;
    std::vector<core::Rect> drag_interactive;
    std::int32_t drag_caption = -1;
    std::optional<std::chrono::steady_clock::time_point> next_frame;
    std::unique_ptr<render::SizedFont> font;  // card titles and the top bar
    std::optional<std::string> notice;        // a message for the user, shown in the top bar
    std::vector<Action> actions;  // raised while a frame is built, applied in order once it is done
};

// The hook and note relay for programs in the panes (none when it could not
// start), and the hook messages received, for the features that use them.
struct PaneRelay {
    std::unique_ptr<term::Relay> server;
    std::vector<term::HookMessage> hooks;
};

struct App {
    // The host's own: the window, its frame, the panes, the pointer and the
    // UI layer, the wake-up every background thread is handed, the
    // settings, and the relay for programs in the panes.
    MainWindow window;
    WakeHandle wake;
    AppSettings settings;
    Screen screen;
    Terminals terminals;
    Pointer pointer;
    UiLayer ui;
    PaneRelay relay;

    // The features, one member each.
    Project project;          // the open project (none: only loose terminals) and what hangs on it
    views::ViewsState views;  // the spaces beside the project and the start page
    pack::PackState pack;     // the Linux pack's panel, whatever project is open
    notes::NotesState notes;  // the notes panel and the workspace note
    zen::ZenState zen;        // the agents' reports, the notch, alert, pill, floats, tray menu and Zen mode
    tasks::TasksState tasks;  // the backlog, its runs and the task page
    tasks::CodeMapState code_map;  // the project map's board and its build
    agents::ManagerChats manager;  // the Manager chat of each session, its tool calls, prompt files and tool search
    services::ServicesState services;  // the project's services, the App Manager card, the service rows and the resource monitor
    git::GitState git;        // the project's Git column
    deps::DepsState deps;     // the project's dependencies and their checks
    license::LicenseState license;  // the project's licence and its dependencies' licences
    eco::EcoState eco;        // Eco Mode for the open project
    checks::ChecksState checks;  // the project's API checks run
    db::DbState db;           // the database editor's install
    pg::PgState pg;           // the local Postgres jobs
    redis::RedisState redis;  // the key store browser of the open project
    scan::StackState stack;   // the project scan, its file index and the Stack card's probe
};

// What the open project's workspace record is copied from.
inline WorkspaceSources workspace_sources(const App& app) { return {app.terminals, app.manager, app.notes}; }

// The App with what only the event loop needs beside it.
struct AppHost {
    App app;
    EventReceiver events;
    std::chrono::steady_clock::time_point stats_stamp;
    bool stats = false;  // TESSALOO_STATS is set
};

}  // namespace app
