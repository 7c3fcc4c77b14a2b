#pragma once
// The program's main window: created hidden without a system frame (the
// application draws its own title bar and edges), with its cursor, input
// method placement, full-screen mode and the moves and resizes that the title
// bar starts. Sizes passed in are in 96-DPI units; everything else is pixels.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/rect.h"
#include "plat/window_handle.h"

namespace plat {

struct MainWindow {
    WindowHandle window;
    // True while a wake-up is pending; background threads share it through
    // their wake handles and the window clears it before raising Wake.
    std::shared_ptr<std::atomic<bool>> wake_flag;
};

// A fatal error "cannot create the window" when the system refuses.
MainWindow create_main_window(std::string_view title, float width, float height, float min_width,
                              float min_height, bool show);

struct ClientSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};
ClientSize client_size(WindowHandle window);

// The window's dots per inch; 96 is a scale of 1.
std::uint32_t window_dpi(WindowHandle window);

// Cursor kinds: 0 arrow, 1 hand, 2 I-beam, 3 north-south, 4 west-east,
// 5 north-west/south-east, 6 north-east/south-west, 7 move, 8 not allowed.
constexpr int cursor_kind_count = 9;
void set_cursor(WindowHandle window, int kind);

// Resize edges: 0 top, 1 bottom, 2 right, 3 left, 4 top right, 5 top left,
// 6 bottom right, 7 bottom left.
void begin_window_drag(WindowHandle window);
void begin_resize_drag(WindowHandle window, int edge);

// Where a window's own title bar lies, for systems on which the drag must be
// known before the press (the press is then a move or resize, not input):
// the band of caption_height pixels drags the window except over the
// interactive rectangles (buttons), and border_width pixels at the edges resize.
struct DragAreas {
    std::vector<core::Rect> interactive;
    std::int32_t border_width = 0;
    std::int32_t caption_height = 0;
};
void set_drag_areas(WindowHandle window, DragAreas areas);

// The colours the system draws around the window: a dark or light title
// bar and the border's 0xRRGGBB colour. Where the system draws neither
// (the Linux stand-in's borderless window) this does nothing.
void set_frame_colours(WindowHandle window, bool dark, std::uint32_t border);

// Places the input method's composition and candidate windows at the caret.
void place_ime(WindowHandle window, std::int32_t x, std::int32_t y, std::int32_t height);

bool is_full_screen();
void set_full_screen(WindowHandle window, bool on);

void minimize_window(WindowHandle window);
bool is_maximized(WindowHandle window);
// Maximises the window, or restores it to its size before.
void set_maximized(WindowHandle window, bool on);

// Restores a maximised window, then gives it this place and size on the
// screen without showing it.
void place_window(WindowHandle window, core::Rect rect);
// Its place and size on the screen, shown or not.
core::Rect window_rect(WindowHandle window);

// Shows the window (restored when minimised), brings it to the front and
// gives it the keyboard focus.
void show_window(WindowHandle window);
void hide_window(WindowHandle window);

// A modal warning with Yes and No; true only for Yes.
bool ask_yes_no(std::string_view caption, std::string_view text);
// A modal warning with two buttons, `accept` (Enter) and `cancel`
// (Escape); true only for `accept`.
bool ask_choice(std::string_view caption, std::string_view text, std::string_view accept, std::string_view cancel);

bool system_uses_light_theme();

// From now on raises ForegroundChanged whenever another window comes to the
// front, ends a move or is minimised or restored. Once per UI thread; later
// calls do nothing.
void watch_foreground_changes();

}  // namespace plat
