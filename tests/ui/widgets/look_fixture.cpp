#include "tests/ui/widgets/look_fixture.h"

namespace quorl::testing {

GalleryScreen::GalleryScreen(float scale, bool dark, float width, float height) : ctx(CtxConfig{.dark = dark}) {
    ctx.window_width = width;
    ctx.window_height = height;
    ctx.ui_scale = scale;
    ctx.theme.motion_scale = 0; // every animation at its end
}

void GalleryScreen::frame() {
    begin_frame(ctx, 1.0f / 60);
    if (view)
        view(ctx);
    else
        gallery::draw_gallery(ctx, *data, disabled, only);
    end_frame(ctx);
}

} // namespace quorl::testing
