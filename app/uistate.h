#pragma once
// The UI state of the main window drawn with quorl: a frame context
// connected to its window's texture store and platform hooks, plus the
// window's own view fields. It lives in the App, is built once at
// start-up and belongs to the UI thread (the tray menu's is Zen's).

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/panes/cards.h"
#include "plat/window_handle.h"
#include "render/software.h"
#include "ui/ctx.h"

namespace app {

// The popup code while no popup is open.
inline constexpr std::uint8_t no_popup = 2;

// Request codes the UI layer pushes for its window (move, minimise, ...),
// drained by the window code after each frame. Shared by the frame
// context's hooks and the view state.
using RequestQueue = std::shared_ptr<std::vector<std::uint32_t>>;

// A pending single-line text entry and the value its text is for.
struct TextEntry {
    std::string text;
    std::uint64_t value = 0;
};

// The folder browser drawn by the UI layer for a pane.
struct FilePicker {
    std::string folder;  // empty at the top level, where entries are drive names
    std::optional<bool> top_level;  // overrides what the folder text says
    std::string filter;
    std::vector<std::string> rows;  // the filtered, sorted entries
    std::size_t selected = 0;
    std::size_t first_visible = 0;
    std::size_t visible_rows = 0;
    bool closed = false;
    bool focus_filter = false;  // put the keyboard focus on the filter
    std::optional<std::size_t> pane;  // the pane it serves
};

// When and for which pane the picker last closed, so the click that closed
// it does not open it again.
struct PickerClosing {
    std::optional<std::size_t> pane;
    std::chrono::steady_clock::time_point at;
};

struct NewProjectForm {
    std::string folder;
};

// What the UI layer asks of the App, in order.
struct TextSubmitted {
    std::string text;  // trimmed
    std::uint64_t value = 0;
};
struct PickerChosePath {
    std::string path;
    std::optional<std::size_t> pane;
};
using UiAction = std::variant<TextSubmitted, PickerChosePath>;

// A message shown as a toast over the main window.
struct Notice {
    std::string title;
    std::string detail;
    std::uint8_t kind = 1;  // 1 information, 2 success, 3 warning, 4 error
};

// The lists, texts and caches of the project's views. Built empty; opening
// another project replaces it whole, so nothing of the last one survives.
struct ProjectViewState {};

struct MainViewState {
    std::unique_ptr<quorl::Ctx> ui;
    std::shared_ptr<render::SoftwareRenderer> textures;  // also held by the context's store
    RequestQueue requests;
    std::shared_ptr<bool> maximized;  // written by the window code, read by the UI layer's window buttons
    plat::WindowHandle window;

    ProjectViewState project;
    std::uint8_t popup = no_popup;
    std::string popup_text;
    std::optional<TextEntry> text_entry;
    std::optional<FilePicker> picker;
    std::optional<PickerClosing> picker_closed;
    std::optional<NewProjectForm> new_project;
    std::vector<UiAction> actions;
    std::vector<Notice> notices;
    std::vector<core::Rect> part_rects;       // the UI layer's parts in its last frame
    std::optional<core::Rect> last_drawn;     // what the UI layer covered when it drew last
    std::array<bool, 4> focus_flags{};  // the UI layer's overlay focus, in its field order
    std::chrono::steady_clock::time_point clock_start;  // the animation clock's zero
    bool redraw = true;  // the first frame is drawn
};

// A frame context connected to the main window: its texture store, and
// hooks that set and read the clipboard through the window and queue the
// UI layer's window requests.
MainViewState new_main_view_state(plat::WindowHandle main_window);

ProjectViewState new_project_view_state();

}  // namespace app
