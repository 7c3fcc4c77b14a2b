#pragma once
// The paint callback of the agents' avatar widget: a single avatar. What a
// figure looks like is the avatar painter's business; this only places it.
//
// UI thread only: they run inside the paint pass of the frame that owns the
// widget, which clips to the widget's rectangle around the call.

#include <cstdint>
#include <functional>
#include <memory>

#include "ui/rect.h"

namespace quorl {
struct Ctx;
}

namespace render {

struct AvatarLook {
    std::uint32_t body = 0;    // 0xRRGGBB
    std::uint8_t variant = 0;  // figure 0 or 1
    bool eyes_open = true;
    bool raised = false;       // drawn one cell higher
};

// Paints one look centred in a rectangle; `outline` first paints the figure
// in black two device pixels to the right.
using AvatarPainter = std::function<void(quorl::Ctx&, const quorl::Rect&, const AvatarLook&, bool outline)>;

// What the canvas widget calls in its paint pass.
class PaintCallback {
public:
    virtual ~PaintCallback() = default;
    // May run every frame; changes nothing in the callback.
    virtual void paint(quorl::Ctx& ctx, const quorl::Rect& rect) const = 0;
    // Paints as `paint` does, then releases the callback's state.
    virtual void paint_once(quorl::Ctx& ctx, const quorl::Rect& rect) = 0;
};

class SingleAvatarPaint final : public PaintCallback {
public:
    SingleAvatarPaint(AvatarLook look, AvatarPainter painter) : look_(look), painter_(std::move(painter)) {}
    void paint(quorl::Ctx& ctx, const quorl::Rect& rect) const override;
    void paint_once(quorl::Ctx& ctx, const quorl::Rect& rect) override;

private:
    AvatarLook look_;
    AvatarPainter painter_;
};

std::shared_ptr<PaintCallback> paint_single_avatar(AvatarLook look, AvatarPainter painter);

}  // namespace render
