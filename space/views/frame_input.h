#pragma once
// What the views draw in one frame of the main window: filled by the
// application before every frame and read-only while the frame is built.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/rect.h"
#include "space/views/actions.h"
#include "space/views/space_models.h"

namespace quorl {
struct Ctx;
}

namespace views {

// The current theme's twelve colours, each 0xRRGGBB. A chosen accent is
// already in cursor and accent, with on_accent computed for it.
struct UiColours {
    std::uint32_t background = 0, foreground = 0, cursor = 0, selection = 0;
    std::uint32_t ui_background = 0, header_background = 0, ui_foreground = 0, border = 0;
    std::uint32_t accent = 0, on_accent = 0, muted = 0, green = 0;
};

// One tab of the title bar: a space (Space view) or a page of terminals
// (Terminal view).
struct TabItem {
    std::string name;
    std::uint64_t id = 0;  // its low 32 bits key the tab's widgets
    bool active = false;
    bool waiting = false;       // a coding agent waits for the user here
    bool page_waiting = false;  // Terminal view: the page holds a waiting terminal
    std::string waiting_agent = "Claude";  // the short name of the agent that waits
    bool drop_target = false;  // Terminal view: a dragged pane would move to this page
};

inline constexpr std::uint8_t no_environment = 255;

// The flags and lists the title bar, tabs and menus read.
struct ViewFlags {
    bool workspace_layout = false;
    std::uint8_t environment = no_environment;  // 0 Local, 1 Staging, 2 Prod
    std::optional<std::string> not_saved;       // why the workspace could not be saved
    std::vector<std::string> working_agents;
    std::uint32_t zoom_percent = 100;
    bool can_zoom_in = false;
    std::uint8_t can_zoom_out = 2;  // 2: no zoom controls
    bool manager_open = false;
    bool manager_offered = false;  // a Manager can start here
    std::uint64_t view = 0;        // 0 Terminal, 1 Space
    std::vector<TabItem> tabs;
    bool view_switch_offered = false;
    bool can_add = false;
    // The start page shows: no terminal runs, so the switches of how they are
    // laid out and the Agent menu are not offered.
    bool start_page = false;
    std::uint8_t terminals_per_window = 2;  // 0 two, 1 four, 2 no switch
    std::uint8_t paging = 0;                // 0 tabs, 1 slider
    bool layout_switch_allowed = false;
    std::uint32_t layout = 0;  // 0 Grid, 1 Canvas
    std::optional<std::string> workspace_name;
    std::uint8_t workspace_note_state = 2;  // 0 or 1 the checked state, 2 not offered
    bool workspace_note_empty = true;
    std::vector<std::string> theme_names;
    std::uint32_t theme = 0;
    bool hooks_item_offered = false, hooks_installed = false, zen_on = false;
    bool zen_available = true;  // this build can switch Zen mode
    // The window stands as Zen mode's compact panel and no tray icon offers
    // "Show tessaloo": the main menu does.
    bool show_window_offered = false;
    bool claude_installed = false, codex_installed = false;
    std::uint64_t preferred_agent = 0;
    bool maximised = false;
    std::uint8_t ask_setup = 2, setup_wording = 2;  // 2: the block is not offered
    std::vector<std::string> setting_titles;        // the settings dialog's rows
    std::vector<std::vector<std::string>> setting_options;
    std::vector<std::uint32_t> setting_kinds, setting_values;
    std::vector<std::string> setting_hints;  // by row; none given: the kind's own hint
};

// A record of a long list the space shows (a chat message, a log line): its
// text and a revision number that changes exactly when the text does, so a
// frame's fingerprint reads the number instead of the text.
struct TextRecord {
    std::string text;
    std::uint64_t revision = 0;
};

// The Log & Stats panel: its body below the top band takes the keyboard.
struct LogPanel {
    core::Rect rect;
    std::uint8_t open = 0;
};

// A page a feature draws under the title bar, over the panes: it draws
// itself into the frame and adds the window rectangles it covers. The
// revision changes whenever what it shows does.
struct PageDraw {
    std::function<void(quorl::Ctx&, std::vector<core::Rect>&)> draw;
    std::uint64_t revision = 0;
    bool takes_keys = true;  // its text boxes take the typing while it is shown
};

// A feature's card among the title bar's tools, left of the window's own
// (the Eco card). The revision changes whenever what it shows does.
struct TitleCardDraw {
    std::function<void(quorl::Ctx&)> draw;
    std::uint64_t revision = 0;
};

// A dialog a feature keeps over the window (the Roles dialog): it draws
// itself in a window `width` x `height` units, adds what the user asked for
// to the frame's actions and says whether it is still open.
using FeatureDialogDraw =
    std::function<bool(quorl::Ctx&, float width, float height, std::vector<OverlayAction>& actions)>;

struct FrameInput {
    ViewFlags flags;
    std::optional<PageDraw> page;
    std::optional<TitleCardDraw> title_card;
    FeatureDialogDraw dialog;  // empty while the feature has no dialog open
    std::vector<TextRecord> manager_chat;
    std::vector<TextRecord> log_lines;
    std::int32_t client_width = 0, client_height = 0;  // physical pixels
    float scale = 1;                                   // the window's DPI / 96
    std::optional<LogPanel> log_panel;
    std::optional<SpaceInput> space;  // none: the space view draws nothing
    UiColours colours;
    // A feature's dialog over everything but the notices (the set-up
    // wizard); empty while there is none.
    FeatureDialogDraw wizard;
};

}  // namespace views
