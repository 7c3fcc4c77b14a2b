#pragma once
// The folder list a floating window opens over its own picture: the folder
// search in the "folders" popup, hung from the control that opened it, run
// by a frame context of its own and painted into the window's pixels. The
// window's code opens it, runs its frames, hands it the window's pointer,
// wheel and keys while it shows, and drops it once a frame says no list is
// left.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "plat/window_handle.h"
#include "render/software.h"
#include "space/views/actions.h"
#include "space/views/frame_input.h"
#include "space/views/input.h"
#include "space/views/overlay.h"
#include "ui/ctx.h"

namespace views {

inline constexpr std::uint64_t kLayerMostRows = 7;
inline constexpr std::uint64_t kLayerFewestRows = 3;

struct FolderLayer {
    std::unique_ptr<quorl::Ctx> context;
    std::shared_ptr<render::SoftwareRenderer> textures;  // the context's store, also the painter
    std::vector<OverlayAction> actions;  // of the last frame; the owner takes them after each
    std::optional<FolderSearchState> folder_search;  // none once the list has closed
    Clock::time_point last_frame_at{};
    std::optional<Clock::time_point> next_frame_at;
    bool redraw = true;
    std::uint32_t drawn_width = 0, drawn_height = 0;  // physical size of the last frame
};

// A layer for the window, showing `search` (its picker already made at the
// terminal's folder with the terminal as target).
std::unique_ptr<FolderLayer> open_folder_layer(plat::WindowHandle window, FolderSearchState search,
                                               Clock::time_point now);

// The rows of the list that fit below an anchor ending at `anchor_bottom`
// in a window `height` pixels high.
std::uint64_t layer_visible_rows(std::int32_t height, std::int32_t anchor_bottom, float scale);

// One frame at the window's size and scale with the popup hung from
// `anchor` (window pixels); false when no list is left.
bool folder_layer_frame(FolderLayer& layer, std::int32_t width, std::int32_t height, float scale,
                        const UiColours& colours, const core::Rect& anchor, Clock::time_point now);

// Paints the last frame into the window's 0xAARRGGBB buffer of width x
// height; the painted pixels' alpha byte is left 0 for the window's shape
// step. Nothing when the size differs from the last frame's.
void paint_folder_layer(const FolderLayer& layer, std::uint32_t* pixels, std::size_t pixel_count, std::int32_t width,
                        std::int32_t height);

bool folder_layer_due(const FolderLayer& layer, Clock::time_point now);

// One wheel unit scrolls one row; positive dy scrolls up.
void folder_layer_wheel(FolderLayer& layer, float dy);
// button 0 left, 1 right, 2 middle; x, y window pixels.
void folder_layer_mouse_button(FolderLayer& layer, int button, bool pressed, std::int32_t x, std::int32_t y,
                               float scale);
void folder_layer_pointer_move(FolderLayer& layer, std::int32_t x, std::int32_t y, float scale);
// The search's keys (Enter, Escape, arrows) and typing in its field.
void folder_layer_key(FolderLayer& layer, const KeyEvent& key);

}  // namespace views
