#include "tools/gallery/picture.h"

#include <algorithm>
#include <cstring>

#include "render/software.h"
#include "render/texture_store.h"

namespace quorl::gallery {

PictureTaker::PictureTaker(Ctx& ctx) : renderer_(std::make_shared<render::SoftwareRenderer>(1)) {
    set_platform_hook(ctx, render::software_texture_store(renderer_));
}

Picture PictureTaker::take(const Ctx& ctx, std::int32_t rows) const {
    Picture p;
    p.width = std::int32_t(ctx.pixel_width);
    p.height = std::int32_t(ctx.pixel_height);
    if (rows > 0) p.height = std::min(p.height, rows);
    p.rgba.assign(std::size_t(p.width) * std::size_t(p.height) * 4, 0);
    const Colour clear = ctx.clear_colour;
    for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
        p.rgba[i] = red_of(clear);
        p.rgba[i + 1] = green_of(clear);
        p.rgba[i + 2] = blue_of(clear);
        p.rgba[i + 3] = 255;
    }
    if (p.width <= 0 || p.height <= 0) return p;
    render::RenderTarget target;
    target.buffer = p.rgba;
    target.width = p.width;
    target.height = p.height;
    target.stride = std::int64_t(p.width) * 4;
    target.bgra = false;
    target.clip = {0, 0, p.width, p.height};
    renderer_->render(ctx.draw, ctx.atlas_texture, target);
    return p;
}

Picture stack(const std::vector<Picture>& pictures, Colour fill) {
    Picture out;
    for (const Picture& p : pictures) {
        out.width = std::max(out.width, p.width);
        out.height += p.height;
    }
    out.rgba.resize(std::size_t(out.width) * std::size_t(out.height) * 4);
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
        out.rgba[i] = red_of(fill);
        out.rgba[i + 1] = green_of(fill);
        out.rgba[i + 2] = blue_of(fill);
        out.rgba[i + 3] = 255;
    }
    std::int32_t y0 = 0;
    for (const Picture& p : pictures) {
        for (std::int32_t y = 0; y < p.height; ++y)
            std::memcpy(&out.rgba[(std::size_t(y0 + y) * std::size_t(out.width)) * 4], p.at(0, y), std::size_t(p.width) * 4);
        y0 += p.height;
    }
    return out;
}

} // namespace quorl::gallery
