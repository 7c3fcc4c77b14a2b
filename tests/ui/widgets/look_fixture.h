#pragma once
// A window that runs the widget gallery at a given scale, and renders its
// last frame into pixels with the software renderer.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "tools/gallery/gallery.h"
#include "ui/quorl.h"

namespace quorl::testing {

struct Picture {
    std::int32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba; // premultiplied, over opaque white or the clear colour
    const std::uint8_t* at(std::int32_t x, std::int32_t y) const {
        return &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    }
};

struct GalleryScreen {
    Ctx ctx;
    std::shared_ptr<gallery::GalleryData> data = gallery::make_data();
    std::string_view only;
    bool disabled = false;
    std::function<void(Ctx&)> view; // replaces the gallery when set
    struct Renderer;
    std::shared_ptr<Renderer> renderer;

    explicit GalleryScreen(float scale, bool dark = false, float width = 480, float height = 1600);
    void frame();
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Renders the last frame.
    Picture picture();
};

} // namespace quorl::testing
