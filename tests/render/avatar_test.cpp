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

std::vector<float> lefts(const std::vector<Painted>& calls) {
    std::vector<float> out;
    for (const Painted& p : calls) out.push_back(p.rect.x);
    return out;
}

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

TEST(Avatar, stack_paints_right_to_left_and_right_aligned) {
    struct Case {
        std::vector<std::optional<AvatarLook>> looks;
        std::uint64_t count;
        float width;
        std::vector<float> lefts;  // in painting order (last entry first)
    };
    const AvatarLook a{1}, b{2}, c{3};
    const Case cases[] = {
        {{a}, 1, 20, {0}},                          // one agent: the square at the right edge
        {{a, std::nullopt, c}, 3, 34, {14, 0}},     // the empty middle slot stays empty
        {{a, b, c}, 2, 27, {7, 7, 0}},              // count below the length: the rest share the rightmost slot
        {{a, b}, 4, 41, {7, 0}},                    // count above: the row shifts left by (4 - 2) * 7
        {{a, b}, 2, 50, {30, 23}},                  // a wider rectangle leaves the extra width empty at the left
        {{}, 0, 20, {}},
    };
    for (const Case& k : cases) {
        Recording rec;
        auto cb = render::paint_avatar_stack(k.looks, k.count, 7, k.count > 1, rec.painter());
        cb->paint(no_context(), {0, 3, k.width, 20});
        EXPECT_EQ(lefts(rec.calls), k.lefts) << k.count << " " << k.width;
        for (const Painted& p : rec.calls) {
            EXPECT_EQ(p.rect.width, 20);
            EXPECT_EQ(p.rect.y, 3);
            EXPECT_EQ(p.outline, k.count > 1);
        }
    }
}
