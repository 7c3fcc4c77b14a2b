#pragma once
// Paint callbacks of the agents' avatar widgets: a single avatar, and a stack
// of overlapping avatars, right-aligned, each painted over its right-hand
// neighbour so the leftmost ends up on top. What a figure looks like is the
// avatar painter's business; these only place the squares.
//
// UI thread only: they run inside the paint pass of the frame that owns the
// widget, which clips to the widget's rectangle around the call.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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

class AvatarStackPaint final : public PaintCallback {
public:
    // `count` is the number of slots the widget was laid out for; `step` the
    // distance between neighbouring slots' left edges.
    AvatarStackPaint(std::vector<std::optional<AvatarLook>> looks, std::uint64_t count, float step, bool outline,
                     AvatarPainter painter)
        : looks_(std::move(looks)), count_(count), step_(step), outline_(outline), painter_(std::move(painter)) {}
    void paint(quorl::Ctx& ctx, const quorl::Rect& rect) const override;
    void paint_once(quorl::Ctx& ctx, const quorl::Rect& rect) override;

private:
    std::vector<std::optional<AvatarLook>> looks_;
    std::uint64_t count_;
    float step_;
    bool outline_;
    AvatarPainter painter_;
};

std::shared_ptr<PaintCallback> paint_single_avatar(AvatarLook look, AvatarPainter painter);
std::shared_ptr<PaintCallback> paint_avatar_stack(std::vector<std::optional<AvatarLook>> looks, std::uint64_t count,
                                                  float step, bool outline, AvatarPainter painter);

}  // namespace render
