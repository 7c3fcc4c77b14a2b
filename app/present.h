#pragma once
// Putting the main window's frame on the screen: in software the changed
// part of the CPU-drawn frame is copied to the window; on the GPU path the
// window's renderer draws the frame and shows it. A GPU that does not start,
// or that fails a frame, leaves the presenter in software with a plain
// message for the user; the window is never left blank.
//
// UI thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/panes/cards.h"
#include "app/choices.h"
#include "plat/window_handle.h"
#include "render/gpu.h"
#include "render/record.h"
#include "render/software.h"
#include "ui/drawlist.h"

namespace app {

enum class PresentMode : std::uint8_t { Software, Gpu };

struct Presenter {
    PresentMode mode = PresentMode::Software;
    // The window's renderer: on the GPU in GPU mode; in software mode made
    // only when a recorded frame is presented, and then drawing in software.
    std::unique_ptr<render::WindowRenderer> renderer;
    std::shared_ptr<render::SoftwareRenderer> store;  // the UI layer's textures
    // The size of the last frame shown: a frame of another size is shown whole.
    std::int32_t width = 0, height = 0;
    std::string notice;  // why the GPU is not used, until taken
};

// The renderer's choice for the `gpu` setting.
render::GpuChoice gpu_choice(GpuUse use);

// A presenter for the main window: on the GPU when the setting allows and a
// device starts, else in software. `store` is the texture store of the
// window's UI layer; none makes one of its own.
Presenter start_presenter(plat::WindowHandle window, GpuUse use,
                          std::shared_ptr<render::SoftwareRenderer> store = nullptr);

// The part of a software frame to copy: `dirty` cut to the frame, or the
// whole frame when its size changed since the last one (`presenter` then
// remembers the new size). None when nothing is to be copied.
std::optional<core::Rect> software_upload_rect(Presenter& presenter, std::int32_t width, std::int32_t height, core::Rect dirty);

// Shows a CPU-drawn frame of width x height pixels (row-major, blue in the
// low byte; bits 24-31 ignored). Only the dirty part is copied to the
// window in software, or sent to the GPU's frame texture. A zero-sized frame (a minimised window) or
// a buffer smaller than the frame shows nothing. False when the GPU failed
// this frame: it was shown in software then, the presenter stays in
// software and its notice says why.
bool present_frame(Presenter& presenter, plat::WindowHandle window, std::span<const std::uint32_t> pixels,
                   std::int32_t width, std::int32_t height, core::Rect dirty);

// The message of the last time the GPU could not be used, once; empty after.
std::string take_present_notice(Presenter& presenter);

}  // namespace app
