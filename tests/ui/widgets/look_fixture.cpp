#include "tests/ui/widgets/look_fixture.h"

#include "render/software.h"
#include "render/texture_store.h"

namespace quorl::testing {

struct GalleryScreen::Renderer {
    std::shared_ptr<render::SoftwareRenderer> software = std::make_shared<render::SoftwareRenderer>(1);
};

GalleryScreen::GalleryScreen(float scale, bool dark, float width, float height)
    : ctx(CtxConfig{.dark = dark}), renderer(std::make_shared<Renderer>()) {
    ctx.window_width = width;
    ctx.window_height = height;
    ctx.ui_scale = scale;
    ctx.theme.motion_scale = 0; // every animation at its end
    set_platform_hook(ctx, render::software_texture_store(renderer->software));
}

void GalleryScreen::frame() {
    begin_frame(ctx, 1.0f / 60);
    if (view)
        view(ctx);
    else
        gallery::draw_gallery(ctx, *data, disabled, only);
    end_frame(ctx);
}

Picture GalleryScreen::picture() {
    Picture p;
    p.width = std::int32_t(ctx.pixel_width);
    p.height = std::int32_t(ctx.pixel_height);
    p.rgba.assign(std::size_t(p.width) * std::size_t(p.height) * 4, 0);
    const Colour clear = ctx.clear_colour;
    for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
        p.rgba[i] = red_of(clear);
        p.rgba[i + 1] = green_of(clear);
        p.rgba[i + 2] = blue_of(clear);
        p.rgba[i + 3] = 255;
    }
    render::RenderTarget target;
    target.buffer = p.rgba;
    target.width = p.width;
    target.height = p.height;
    target.stride = std::int64_t(p.width) * 4;
    target.bgra = false;
    target.clip = {0, 0, p.width, p.height};
    renderer->software->render(ctx.draw, ctx.atlas_texture, target);
    return p;
}

} // namespace quorl::testing
