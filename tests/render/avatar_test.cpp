#include "render/avatar.h"

#include <gtest/gtest.h>

#include <vector>

using render::AvatarLook;
using quorl::Rect;

namespace {

struct Painted {
    Rect rect;
    std::uint32_t body;
    bool outline;
};

// Records each call; the frame context is never touched by the callbacks.
struct Recording {
    std::vector<Painted> calls;
    render::AvatarPainter painter() {
        return [this](quorl::Ctx&, const Rect& r, const AvatarLook& look, bool outline) {
            calls.push_back({r, look.body, outline});
        };
    }
};

quorl::Ctx& no_context() { return *reinterpret_cast<quorl::Ctx*>(alignof(std::max_align_t)); }

}  // namespace

TEST(Avatar, single_avatar_gets_the_whole_rectangle_without_outline) {
    Recording rec;
    auto cb = render::paint_single_avatar({0x112233, 1, true, false}, rec.painter());
    cb->paint(no_context(), {4, 5, 28, 20});
    cb->paint(no_context(), {4, 5, 28, 20});
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[0].rect.width, 28);
    EXPECT_EQ(rec.calls[0].body, 0x112233u);
    EXPECT_FALSE(rec.calls[0].outline);
    cb->paint_once(no_context(), {0, 0, 10, 10});
    cb->paint(no_context(), {0, 0, 10, 10});  // released: paints nothing more
    EXPECT_EQ(rec.calls.size(), 3u);
}
