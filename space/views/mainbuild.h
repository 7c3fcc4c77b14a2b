#pragma once
// The main window's overlay frame: the title bar over the whole width, the
// dialogs the overlay owns (API key, Rename, Settings), a feature's dialog
// through the input's slot, the folder search, and the toasts of queued
// notices; afterwards the frame's results (actions, input regions, flags,
// the next timed frame) are left in the overlay.

#include "space/views/overlay.h"

namespace views {

void main_build(Overlay& overlay, quorl::Ctx& ctx, const FrameInput& input, float dt, Clock::time_point now);

// The main window reduced to the settings sheet.
void settings_window_frame(Overlay& overlay, quorl::Ctx& ctx, const FrameInput& input, float dt, Clock::time_point now);

// Opens the folder search over `path` for `target`, hung below `anchor`.
void open_folder_search(Overlay& overlay, std::uint64_t target, std::string_view path,
                        std::optional<core::Rect> anchor = std::nullopt);

// The width of a dialog in a window `window_width` units wide.
float dialog_width(float window_width, float widest);

// The keyboard region of a Log & Stats panel: its body below the top band.
std::optional<core::Rect> keyboard_region_of(const std::optional<LogPanel>& panel, float scale);

}  // namespace views
