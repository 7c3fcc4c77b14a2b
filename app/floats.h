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
#include <string>
#include <variant>
#include <vector>

#include "plat/events.h"
#include "plat/window_handle.h"
#include "render/fonts.h"
#include "space/views/folderlayer.h"
#include "space/zen/float.h"

namespace app {

struct App;

struct FloatRecord {
    std::uint64_t terminal = 0;
    plat::WindowHandle window;
    std::optional<zen::FloatLayout> layout;  // of the last paint
    zen::FloatPointer pointer;
    bool visible = false;
    bool window_focused = false;  // the system's keyboard focus is in its window
};

struct AppFloats {
    std::vector<FloatRecord> list;  // in creation order
    std::uint64_t made = 0;         // floats ever made, for the cascade
    std::vector<std::uint64_t> to_repaint;  // terminal ids, each once
    std::optional<std::uint64_t> keyboard;  // the float holding the keyboard focus; none: the main window
    std::vector<std::unique_ptr<render::FontSet>> font_sets;  // one per display scale
    // The folder list over one float, and the terminal it belongs to.
    std::unique_ptr<views::FolderLayer> folder_layer;
    std::uint64_t folder_terminal = 0;
};

// Makes or reuses the terminal's float and brings it to the front with the keyboard focus.
void float_terminal(App& app, std::uint64_t terminal);
void toggle_float_folder_picker(App& app, std::uint64_t terminal);
// Hides the window; the terminal runs on and the float shows again later.
void hide_float(App& app, std::uint64_t terminal);
// Removes the float and ends its terminal.
void close_float_terminal(App& app, std::uint64_t terminal);
void mark_float_dirty(App& app, std::uint64_t terminal);
// A new terminal in the folder of the focused float's terminal, in a float of its own.
void new_terminal_here(App& app);

// The terminal is shown in a visible float.
bool shown_in_float(const App& app, std::uint64_t terminal);

// One input event of a float window.
void apply_float_event(App& app, const plat::ev::FloatWindow& event);
// A key while a float's window has the focus; false when none has it.
bool float_key(App& app, const std::variant<plat::KeyCode, std::string>& key);
// Forgets floats whose terminal has gone, repaints those that changed and
// runs the folder list's frames; when the floats want their next turn.
std::optional<std::chrono::steady_clock::time_point> tick_floats(App& app, std::chrono::steady_clock::time_point now);

}  // namespace app
