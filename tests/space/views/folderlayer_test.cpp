#include "space/views/folderlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "picker_fixture.h"

namespace views {
namespace {

TEST(FolderLayerRows, fit_below_the_anchor_between_three_and_seven) {
    const struct {
        std::int32_t height, anchor_bottom;
        float scale;
        std::uint64_t want;
    } cases[] = {
        {340, 40, 1, 3},   // 300 pixels below: (300 - 162) / 40 = 3.45
        {540, 40, 1, 7},   // 500 below would give 8
        {400, 40, 1, 4},   // (360 - 162) / 40 = 4.95
        {100, 40, 1, 3},   // no room at all still shows three
        {680, 80, 2, 3},   // 600 pixels at scale 2 are 300 units
        {1080, 80, 2, 7},
    };
    for (const auto& c : cases) EXPECT_EQ(layer_visible_rows(c.height, c.anchor_bottom, c.scale), c.want) << c.height;
}

class FolderLayerTest : public PickerTree {
protected:
    static constexpr std::int32_t kWidth = 700, kHeight = 560;
    const core::Rect anchor{40, 9, 120, 26};
    Clock::time_point now = Clock::now();
    UiColours colours{0x101010, 0xEEEEEE, 0xFFFFFF, 0x334455, 0x181818, 0x202020, 0xEEEEEE, 0x333333,
                      0x2D64C8, 0xFFFFFF, 0x888888, 0x22AA44};

    std::unique_ptr<FolderLayer> open(std::uint64_t target = 7) {
        FolderSearchState search;
        search.picker = new_picker(target, root());
        return open_folder_layer(plat::WindowHandle{}, std::move(search), now);
    }
    bool frame(FolderLayer& layer, std::int32_t width = kWidth, std::int32_t height = kHeight) {
        now += std::chrono::milliseconds(16);
        return folder_layer_frame(layer, width, height, 1.0f, colours, anchor, now);
    }
};

TEST_F(FolderLayerTest, shows_the_folders_under_the_anchor_and_paints_them_into_the_window) {
    folders({"alpha", "beta"});
    auto layer = open();
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(frame(*layer));
    ASSERT_TRUE(layer->folder_search);
    EXPECT_TRUE(layer->folder_search->popup_open);
    EXPECT_EQ(layer->folder_search->picker.visible_rows, 7u);
    const std::optional<core::Rect> drawn = content_bounds(layer->context->draw);
    ASSERT_TRUE(drawn);
    EXPECT_GT(drawn->y + drawn->h / 2, anchor.y + anchor.h + 100);  // it hangs below the chip

    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, 0xFF000000u);
    paint_folder_layer(*layer, pixels.data(), pixels.size(), kWidth, kHeight);
    const std::size_t inside = static_cast<std::size_t>(drawn->y + drawn->h / 2) * kWidth + drawn->x + drawn->w / 2;
    EXPECT_NE(pixels[inside] & 0x00FFFFFFu, 0u);   // the popup's light surface
    EXPECT_EQ(pixels[inside] >> 24, 0u);           // its alpha is the window's shape step's
    EXPECT_EQ(pixels[0], 0xFF000000u);             // outside the popup nothing changes

    // A buffer of another size than the last frame's is not painted.
    std::vector<std::uint32_t> other(static_cast<std::size_t>(kWidth + 10) * kHeight, 0xFF000000u);
    paint_folder_layer(*layer, other.data(), other.size(), kWidth + 10, kHeight);
    EXPECT_TRUE(std::all_of(other.begin(), other.end(), [](std::uint32_t p) { return p == 0xFF000000u; }));
}

TEST_F(FolderLayerTest, one_wheel_unit_scrolls_one_row) {
    folders({"a01", "a02", "a03", "a04", "a05", "a06", "a07", "a08", "a09", "a10", "a11", "a12"});
    auto layer = open();
    frame(*layer);
    FolderPicker& picker = layer->folder_search->picker;
    ASSERT_EQ(picker.visible_rows, 7u);
    folder_layer_wheel(*layer, -1);
    EXPECT_EQ(picker.scroll, 1u);
    folder_layer_wheel(*layer, -0.5f);
    EXPECT_EQ(picker.scroll, 1u);
    folder_layer_wheel(*layer, -0.5f);
    EXPECT_EQ(picker.scroll, 2u);
    folder_layer_wheel(*layer, -20);
    EXPECT_EQ(picker.scroll, 5u);  // 12 folders, 7 rows
    folder_layer_wheel(*layer, 1);
    EXPECT_EQ(picker.scroll, 4u);
    EXPECT_TRUE(layer->redraw);
}

TEST_F(FolderLayerTest, a_chosen_folder_closes_the_list_and_ends_the_layer) {
    folders({"alpha", "beta"});
    auto layer = open(42);
    for (int i = 0; i < 5; ++i) frame(*layer);
    KeyEvent down{PickerKey::Down};
    folder_layer_key(*layer, down);
    KeyEvent enter{PickerKey::Enter};
    folder_layer_key(*layer, enter);
    ASSERT_EQ(layer->actions.size(), 1u);
    const auto* open = std::get_if<act::OpenFolder>(&layer->actions[0]);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->target, 42u);
    EXPECT_EQ(open->path, entry_path(layer->folder_search->picker, "beta"));
    bool left = true;
    for (int i = 0; i < 60 && left; ++i) left = frame(*layer);
    EXPECT_FALSE(left);
    EXPECT_FALSE(layer->folder_search);
    EXPECT_FALSE(frame(*layer));  // nothing left to run
}

TEST_F(FolderLayerTest, escape_closes_without_a_choice) {
    folders({"alpha"});
    auto layer = open();
    for (int i = 0; i < 5; ++i) frame(*layer);
    folder_layer_key(*layer, KeyEvent{PickerKey::Escape});
    bool left = true;
    for (int i = 0; i < 60 && left; ++i) left = frame(*layer);
    EXPECT_FALSE(left);
    EXPECT_TRUE(layer->actions.empty());
}

}  // namespace
}  // namespace views
