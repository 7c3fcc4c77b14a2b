#include <gtest/gtest.h>

#include "render/atlas.h"

namespace {

TEST(ShelfAtlas, equal_bitmaps_fill_shelves_then_the_atlas_is_full) {
    render::ShelfAtlas atlas;
    // 2048 / 40 = 51 a shelf, on 51 shelves.
    for (int k = 0; k < 51 * 51; ++k) {
        auto spot = atlas.alloc(40, 40);
        ASSERT_TRUE(spot.has_value()) << k;
        EXPECT_EQ(*spot, (render::AtlasSpot{(k % 51) * 40, (k / 51) * 40})) << k;
    }
    EXPECT_EQ(atlas.shelves().size(), 51u);
    EXPECT_FALSE(atlas.alloc(40, 40).has_value());
    atlas.remember(7, {0, 0});
    atlas.clear();
    EXPECT_FALSE(atlas.find(7).has_value());
    EXPECT_EQ(atlas.alloc(40, 40), (render::AtlasSpot{0, 0}));
}

TEST(ShelfAtlas, a_bitmap_takes_the_lowest_shelf_within_half_again_its_height) {
    struct Case {
        std::int32_t shelf_height;
        bool shares;
    } cases[] = {{30, true}, {47, true}, {48, false}, {29, false}};
    for (const Case& c : cases) {
        render::ShelfAtlas atlas;
        ASSERT_TRUE(atlas.alloc(10, c.shelf_height));
        auto spot = atlas.alloc(10, 30);
        ASSERT_TRUE(spot.has_value());
        if (c.shares) EXPECT_EQ(*spot, (render::AtlasSpot{10, 0})) << c.shelf_height;
        else EXPECT_EQ(*spot, (render::AtlasSpot{0, c.shelf_height})) << c.shelf_height;
    }
    // Of two that fit, the lower shelf.
    render::ShelfAtlas atlas;
    atlas.alloc(10, 32);
    EXPECT_EQ(atlas.alloc(10, 40), (render::AtlasSpot{0, 32}));
    EXPECT_EQ(atlas.alloc(5, 30), (render::AtlasSpot{10, 0}));
}

TEST(ShelfAtlas, refuses_what_cannot_fit) {
    render::ShelfAtlas atlas;
    EXPECT_FALSE(atlas.alloc(2049, 10));
    EXPECT_FALSE(atlas.alloc(10, 2049));
    EXPECT_FALSE(atlas.alloc(0, 10));
    EXPECT_TRUE(atlas.alloc(2048, 2048));
    EXPECT_FALSE(atlas.alloc(1, 1));
    // A full row moves to a new shelf.
    render::ShelfAtlas row;
    row.alloc(2000, 20);
    EXPECT_EQ(row.alloc(60, 20), (render::AtlasSpot{0, 20}));
}

}  // namespace
