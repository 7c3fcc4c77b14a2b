/*
 * Forwards a stored look to a stored painter, always without the outline.
 */
#include "render/avatar.h"

namespace render {

void SingleAvatarPaint::paint(quorl::Ctx& ctx, const quorl::Rect& rect) const {
    if (painter_) painter_(ctx, rect, look_, false);
}

void SingleAvatarPaint::paint_once(quorl::Ctx& ctx, const quorl::Rect& rect) {
    paint(ctx, rect);
    // Releases what the painter holds; later paint calls then draw nothing.
    painter_ = nullptr;
}

std::shared_ptr<PaintCallback> paint_single_avatar(AvatarLook look, AvatarPainter painter) {
    return std::make_shared<SingleAvatarPaint>(look, std::move(painter));
}

}  // namespace render
