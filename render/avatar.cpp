#include "render/avatar.h"

namespace render {

void SingleAvatarPaint::paint(quorl::Ctx& ctx, const quorl::Rect& rect) const {
    if (painter_) painter_(ctx, rect, look_, false);
}

void SingleAvatarPaint::paint_once(quorl::Ctx& ctx, const quorl::Rect& rect) {
    paint(ctx, rect);
    painter_ = nullptr;
}

void AvatarStackPaint::paint(quorl::Ctx& ctx, const quorl::Rect& rect) const {
    if (!painter_ || looks_.empty()) return;
    for (std::size_t k = looks_.size(); k-- > 0;) {
        if (!looks_[k]) continue;
        // Slots to the right of this one; saturates at 0 when count < k + 1.
        const std::uint64_t right = count_ > k ? count_ - (k + 1) : 0;
        const quorl::Rect square{rect.x + rect.width - rect.height - static_cast<float>(right) * step_, rect.y,
                                 rect.height, rect.height};
        painter_(ctx, square, *looks_[k], outline_);
    }
}

void AvatarStackPaint::paint_once(quorl::Ctx& ctx, const quorl::Rect& rect) {
    paint(ctx, rect);
    looks_ = {};
    looks_.shrink_to_fit();
    painter_ = nullptr;
}

std::shared_ptr<PaintCallback> paint_single_avatar(AvatarLook look, AvatarPainter painter) {
    return std::make_shared<SingleAvatarPaint>(look, std::move(painter));
}

std::shared_ptr<PaintCallback> paint_avatar_stack(std::vector<std::optional<AvatarLook>> looks, std::uint64_t count,
                                                  float step, bool outline, AvatarPainter painter) {
    return std::make_shared<AvatarStackPaint>(std::move(looks), count, step, outline, std::move(painter));
}

}  // namespace render
