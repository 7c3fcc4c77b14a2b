#include "app/present.h"

#include <algorithm>
#include <utility>

#include "plat/present.h"

namespace app {

namespace {

std::uint64_t frame_pixels(std::int32_t width, std::int32_t height) {
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
}

// After a frame: a renderer that dropped off the GPU drew it in software.
bool keep_up_with_renderer(Presenter& presenter) {
    if (presenter.mode != PresentMode::Gpu || presenter.renderer->on_gpu()) return true;
    presenter.mode = PresentMode::Software;
    presenter.notice = presenter.renderer->take_notice();
    return false;
}

}  // namespace

render::GpuChoice gpu_choice(GpuUse use) {
    switch (use) {
        case GpuUse::None: return render::GpuChoice::Off;
        case GpuUse::AnyAdapter: return render::GpuChoice::AnyAdapter;
        case GpuUse::HardwareOnly: break;
    }
    return render::GpuChoice::Hardware;
}

Presenter start_presenter(plat::WindowHandle window, GpuUse use, std::shared_ptr<render::SoftwareRenderer> store) {
    Presenter presenter;
    presenter.store = store ? std::move(store) : std::make_shared<render::SoftwareRenderer>(1);
    if (use == GpuUse::None) return presenter;
    presenter.renderer = std::make_unique<render::WindowRenderer>(window, presenter.store, gpu_choice(use));
    if (presenter.renderer->on_gpu()) presenter.mode = PresentMode::Gpu;
    else presenter.notice = presenter.renderer->take_notice();
    return presenter;
}

std::optional<core::Rect> software_upload_rect(Presenter& presenter, std::int32_t width, std::int32_t height, core::Rect dirty) {
    if (width < 1 || height < 1) return std::nullopt;
    if (width != presenter.width || height != presenter.height) {
        presenter.width = width;
        presenter.height = height;
        return core::Rect{0, 0, width, height};
    }
    const core::Rect cut = core::clamp_rect(dirty, width, height);
    if (cut.w <= 0 || cut.h <= 0) return std::nullopt;
    return cut;
}

bool present_frame(Presenter& presenter, plat::WindowHandle window, std::span<const std::uint32_t> pixels,
                   std::int32_t width, std::int32_t height, core::Rect dirty) {
    if (width < 1 || height < 1) return true;
    const std::uint64_t count = frame_pixels(width, height);
    if (pixels.size() < count) return true;
    pixels = pixels.first(static_cast<std::size_t>(count));
    if (presenter.mode == PresentMode::Software) {
        if (auto upload = software_upload_rect(presenter, width, height, dirty))
            plat::present(window, pixels, width, {upload->x, upload->y, upload->w, upload->h});
        return true;
    }
    // The renderer sends the dirty part alone, the whole frame when its size changed.
    presenter.width = width;
    presenter.height = height;
    presenter.renderer->show_pixels(pixels, width, height, {dirty.x, dirty.y, dirty.w, dirty.h});
    return keep_up_with_renderer(presenter);
}

std::string take_present_notice(Presenter& presenter) { return std::exchange(presenter.notice, {}); }

}  // namespace app
