#pragma once
// A window that runs the widget gallery (or a view of its own) at a given
// scale, and renders its last frame into pixels with the software renderer.

#include <functional>
#include <memory>
#include <string_view>

#include "tools/gallery/gallery.h"
#include "tools/gallery/picture.h"
#include "ui/quorl.h"

namespace quorl::testing {

using gallery::Picture;

struct GalleryScreen {
    Ctx ctx;
    gallery::PictureTaker camera{ctx};
    std::shared_ptr<gallery::GalleryData> data = gallery::make_data();
    std::string_view only;
    bool disabled = false;
    std::function<void(Ctx&)> view; // replaces the gallery when set

    explicit GalleryScreen(float scale, bool dark = false, float width = 480, float height = 3000);
    void frame();
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    Picture picture() const { return camera.take(ctx); }
};

} // namespace quorl::testing
