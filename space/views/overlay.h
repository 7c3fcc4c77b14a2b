#pragma once
// The overlay: the main window's layer of everything quorl draws over and
// around the terminal panes. Once a frame the application hands it the
// frame's input; the overlay builds a frame only when that input changed or
// something marked it dirty, and reports the rectangle that changed so that
// only that area is repainted.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "space/views/actions.h"
#include "space/views/frame_input.h"
#include "space/views/picker.h"
#include "core/rect.h"
#include "ui/ctx.h"
#include "ui/drawlist.h"
#include "ui/widgets/chrome.h"
#include "ui/widgets/palette_cmd.h"

namespace render {
class SoftwareRenderer;
}

namespace views {

using Clock = std::chrono::steady_clock;

// A message waiting to become a toast: kind 1 information, 2 success,
// 3 warning, 4 error.
struct Notice {
    std::string title, body;
    std::uint8_t kind = 1;
};

// One triangle of a built frame: what it draws (as a key) and where.
struct DamageItem {
    std::uint64_t key = 0;
    core::Rect rect;
};

// The folder search popup around a picker.
struct FolderSearchState {
    FolderPicker picker;
    float wheel_rest = 0;  // wheel units not yet turned into rows
    bool open_request = false, close_request = false, popup_open = false;
    std::optional<core::Rect> anchor;  // window pixels the popup hangs from; none: the title bar's middle
    bool focus_field = true;  // the search field takes the keyboard at the panel's first frame
    // Enter or Tab pressed while typed text still waited for the search
    // field's frame: handled in that frame, once the field holds the text.
    std::vector<PickerKey> held_keys;
};

// The Rename dialog: kind 0 a space or the workspace (space -1), 1 a
// terminal, 2 no dialog.
struct RenameDialog {
    std::uint32_t kind = 2;
    std::uint64_t node = 0;
    std::string name;
    std::int64_t space = -1;
    bool open = false, focus_pending = false;
};

// The "Use an API key" dialog. The key lives only here until it is handed
// on in the save action, and goes with the dialog.
struct ApiKeyDialog {
    std::string key;
    std::int32_t agent = 0;  // 0 Claude Code, 1 Codex
    bool open = true;
};

// The "Manager prompt and project files" dialog: each file with the text
// it had when loaded or last saved, so only changed files are written.
struct ProjectFile {
    std::string title, path, text;  // path relative to the project folder
    bool exists = false;            // the file is on disk
};
struct ProjectFilesDialog {
    std::vector<ProjectFile> files;
    std::vector<std::string> saved;
    std::int32_t selected = 0;
    bool open = true;
};

// A press on one of the title bar's drag areas, until it moves the window.
struct DragPress {
    bool held = false;
    std::optional<std::pair<float, float>> at;  // logical units
};

struct LastTabClick {
    std::uint64_t space = 0;
    Clock::time_point at;
};

struct PageTabRect {
    std::uint64_t page = 0;
    core::Rect rect;
};

struct Overlay {
    // Results of the last frame, for the application.
    std::vector<OverlayAction> actions;
    std::vector<core::Rect> input_regions;
    std::vector<core::Rect> drag_exclusions;  // the title bar's controls: presses there are not drags
    std::vector<PageTabRect> page_tabs;
    std::vector<Notice> notices;

    // Damage between frames.
    std::vector<DamageItem> previous_items;
    std::unordered_set<std::uint64_t> previous_keys;
    std::optional<core::Rect> content_box;
    std::uint32_t drawn_width = 0, drawn_height = 0;  // physical size of the last built frame

    std::optional<Clock::time_point> last_frame_at, next_frame_at;
    std::shared_ptr<std::vector<std::uint32_t>> window_requests = std::make_shared<std::vector<std::uint32_t>>();
    std::shared_ptr<bool> maximised = std::make_shared<bool>(false);
    std::optional<std::uint64_t> fingerprint;
    bool fonts_loaded = false;
    bool popup_open = false, text_focus = false, keys_to_overlay = false;
    bool dirty = true;
    bool press_capture = false;
    bool wants_frame = false;
    std::uint64_t frames_built = 0;

    // Input.
    std::optional<core::Rect> keyboard_region;
    bool press_in_keyboard_region = false;
    std::optional<FolderSearchState> folder_search;
    // What the last folder search was for and when it closed.
    std::optional<std::pair<std::uint64_t, Clock::time_point>> folder_search_dropped;

    // The main build's own views.
    RenameDialog rename;
    std::optional<ApiKeyDialog> api_key;
    std::optional<ProjectFilesDialog> project_files;
    // A feature keeps its own dialog (the Roles dialog) and draws it through
    // the input's dialog slot; while it is open the overlay is modal.
    bool feature_dialog_open = false;
    // A feature's wizard is open (the input's wizard slot drew it, or the App
    // opened it before its first frame): the overlay is modal.
    bool wizard_open = false;
    bool settings_open = false;
    // The main window shows only the settings sheet.
    bool settings_window_mode = false;
    quorl::TitleBarDrag settings_drag;
    SpaceViewState space;
    // The command palette, its sample approval card and sample alert banner.
    quorl::PaletteViewState palette;
    std::optional<LastTabClick> last_tab_click;
    DragPress header_drag, title_drag;
};

// Runs one frame of the overlay at `now` and returns the damaged rectangle
// in window pixels, or none when nothing changed.
std::optional<core::Rect> overlay_frame(Overlay& overlay, quorl::Ctx& ctx, const FrameInput& input,
                                       Clock::time_point now);

// Sets the context's dark or light look and its theme colours from the
// theme's UI colours.
void apply_theme(quorl::Ctx& ctx, const UiColours& colours);

// Installs the interface fonts; negative when a face fails to load, and then
// no font changes.
int load_ui_fonts(quorl::Ctx& ctx);

// The bounding box of every vertex the batches use, grown by a pixel.
std::optional<core::Rect> content_bounds(const quorl::DrawLists& lists);

// Appends the notice (shown as a toast by the next frame) and marks the
// overlay dirty.
void queue_notice(Overlay& overlay, Notice notice);

// Draws the overlay's last frame into a buffer of width x height pixels
// (blue, green, red, unused bytes) inside `area`. The fourth byte of every
// pixel drawn is cleared: the window shows them opaque.
void paint_overlay_software(const Overlay& overlay, const quorl::Ctx& ctx, render::SoftwareRenderer& renderer,
                            std::uint32_t* pixels, std::size_t pixel_count, std::int32_t width, std::int32_t height,
                            core::Rect area);

// Draws `lists` into such a buffer inside `region` (already within the
// buffer), clearing the fourth byte of each pixel there the same way.
void paint_lists_opaque(const quorl::DrawLists& lists, std::uint64_t atlas_texture, render::SoftwareRenderer& renderer,
                        std::uint32_t* pixels, std::int32_t width, std::int32_t height, core::Rect region);

// The damage step alone, for the frame just ended: compares its triangles
// with the previous frame's. `resized` replaces it with both content boxes.
std::optional<core::Rect> frame_damage(Overlay& overlay, const quorl::DrawLists& lists, bool resized);

}  // namespace views
