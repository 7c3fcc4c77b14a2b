#pragma once
// Terminals in floating windows of their own: a float is made (or shown
// again) for a terminal from the notch, keeps the terminal's grid and
// console sized to its window, takes the keys while its window has the
// focus, and answers its header's folder chip, hide and "Kill" buttons.
// The folder chip opens the folder list over the float's picture.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "plat/events.h"
#include "plat/window_handle.h"
#include "render/fonts.h"
#include "space/views/folderlayer.h"
#include "space/zen/float.h"
#include "space/zen/host.h"

namespace zen {

struct ZenState;

struct FloatRecord {
    std::uint64_t terminal = 0;
    plat::WindowHandle window;
    std::optional<FloatLayout> layout;  // of the last paint
    FloatPointer pointer;
    bool visible = false;
    bool window_focused = false;  // the system's keyboard focus is in its window
    // While the scroll bar's thumb is dragged: the pointer's height inside it.
    std::optional<std::int32_t> thumb_grab;
};

struct Floats {
    std::vector<FloatRecord> list;  // in creation order
    std::uint64_t made = 0;         // floats ever made, for the cascade
    std::vector<std::uint64_t> to_repaint;  // terminal ids, each once
    std::optional<std::uint64_t> keyboard;  // the float holding the keyboard focus; none: the main window
    std::vector<std::unique_ptr<render::FontSet>> font_sets;  // one per display scale
    // The folder list over one float, and the terminal it belongs to.
    std::unique_ptr<views::FolderLayer> folder_layer;
    std::uint64_t folder_terminal = 0;
    // The last step of the scroll glides, while one runs.
    std::optional<std::chrono::steady_clock::time_point> glided_at;
};

// Makes or reuses the terminal's float and brings it to the front with the keyboard focus.
void float_terminal(ZenState& zen, std::uint64_t terminal, const ZenHost& host);
void toggle_float_folder_picker(ZenState& zen, std::uint64_t terminal, const ZenHost& host);
// Hides the window; the terminal runs on and the float shows again later.
void hide_float(ZenState& zen, std::uint64_t terminal);
// Removes the float and ends its terminal.
void close_float_terminal(ZenState& zen, std::uint64_t terminal, const ZenHost& host);
// Removes every float; their terminals run on in the main window.
void close_floats(ZenState& zen);
void mark_float_dirty(ZenState& zen, std::uint64_t terminal);
// A new terminal in the folder of the focused float's terminal, in a float of its own.
void new_terminal_here(ZenState& zen, const ZenHost& host);

// The terminal is shown in a visible float.
bool shown_in_float(const ZenState& zen, std::uint64_t terminal);

// One input event of a float window; false when the window is no float's.
bool apply_float_event(ZenState& zen, const plat::ev::FloatWindow& event, const ZenHost& host);
// A key while a float's window has the focus; false when none has it.
bool float_key(ZenState& zen, const Key& key, const ZenHost& host);
// Forgets floats whose terminal has gone, repaints those that changed and
// runs the folder list's frames; when the floats want their next turn.
std::optional<std::chrono::steady_clock::time_point> tick_floats(ZenState& zen, std::chrono::steady_clock::time_point now,
                                                                 const ZenHost& host);

}  // namespace zen
