#pragma once
// The notch's window: where it sits on the screen, its fonts at the
// monitor's scale, and one update (state step, layout, paint, present).

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "plat/gpunotch.h"
#include "plat/window_handle.h"
#include "space/zen/halo.h"
#include "space/zen/notch.h"
#include "space/zen/notchlayout.h"
#include "space/zen/notchpaint.h"

namespace zen {

// The notch shows through the GPU where the system offers it, else (and
// for the rest of the run after the GPU path's first failure) as a layered
// popup.
struct NotchWindow {
    std::unique_ptr<plat::GpuNotch> gpu;
    std::optional<plat::WindowHandle> layered;
    NotchState state;
    std::unique_ptr<NotchFonts> fonts;  // at `scale`; rebuilt when it changes
    NotchLayout layout;
    NotchPoint origin;  // the window's top-left on the screen, as last placed
    bool visible = false;
    Halo halo;  // Zen mode only
};

// The notch hidden, or nothing when no window could be made.
std::optional<NotchWindow> open_notch_window(NotchTime now, std::uint64_t seed);
// The same on the layered path alone.
std::optional<NotchWindow> open_layered_notch_window(NotchTime now, std::uint64_t seed);

// One update. In Zen mode the notch sits on the primary monitor, else on the
// one nearest to `main_window`.
void update_notch(NotchWindow& notch, std::span<const NotchCapsule> capsules, const NotchPreview* preview,
                  plat::WindowHandle main_window, NotchTime now);

// When the notch wants its next update, its halo's fade included.
NotchTime notch_window_next_wake(const NotchWindow& notch);

// The window's outline for the GPU path's region.
plat::NotchOutline notch_outline(const NotchLayout& layout);

// Hides it and forgets the pointer, the card and any gesture.
void hide_notch(NotchWindow& notch);

// The notch window's left and top for a work area (left, top, right,
// bottom) and window size.
NotchPoint notch_position(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                          std::int32_t width, std::int32_t height, bool bottom_edge);

}  // namespace zen
