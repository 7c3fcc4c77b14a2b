/*
 * Checks the saved spaces popup from its filter through its geometry to its painting and its
 * search field. The filter returns indices into the unsorted list of spaces, the geometry turns a
 * count of matches and a scroll position into rectangles, and painting returns the rectangles a
 * click can hit. The geometry tests use a scale of 1, so their expected pixels can be added up by
 * hand.
 */
#include "space/views/spacespopup.h"

#include <gtest/gtest.h>

#include "render/paint.h"
#include "tests/space/views/spaces_host.h"

namespace {

// Names run from "space a" upwards by adding i to 'a', so n should stay at 26 or below to keep
// them letters.
std::vector<core::Space> spaces_named(int n) {
    std::vector<core::Space> out;
    for (int i = 0; i < n; ++i) out.push_back({"space " + std::string(1, static_cast<char>('a' + i)), "", {}, {}, {}, {}, {}});
    return out;
}

}  // namespace

TEST(SpacesPopup, filters_by_name_in_lower_case_sorted) {
    std::vector<core::Space> spaces = {{"Shop", "", {}, {}, {}, {}, {}},
                                       {"api", "", {}, {}, {}, {}, {}},
                                       {"Blog shop", "", {}, {}, {}, {}, {}}};
    views::SavedSpacesPopup popup;
    popup.query = "SHO";
    // The results are positions in the input, ordered by lower-case name: "blog shop" (2) comes
    // before "shop" (0).
    EXPECT_EQ(views::filter_saved_spaces(popup, spaces), (std::vector<std::size_t>{2, 0}));
    popup.query = "";
    EXPECT_EQ(views::filter_saved_spaces(popup, spaces), (std::vector<std::size_t>{1, 2, 0}));
    popup.query = "zzz";
    EXPECT_TRUE(views::filter_saved_spaces(popup, spaces).empty());
}

TEST(SpacesPopup, pages_twelve_matches_eight_at_a_time_with_the_thumb_at_the_bottom) {
    views::SavedSpacesPopup popup;
    // Twelve rows with eight visible can scroll by at most 12 - 8 = 4, so this is the end of the
    // list.
    popup.scroll = 4;
    const core::Rect anchor{100, 0, 80, 40};
    auto g = views::popup_geometry(popup, anchor, 12, 1280, 800, 1.0f);
    EXPECT_EQ(g.first, 4u);
    EXPECT_EQ(g.last, 12u);
    // 2 pad + 32 × (8 + 1) + 3 high, 4 pixels under the anchor.
    EXPECT_EQ(g.box, (core::Rect{100, 44, 240, 8 + 32 * 9 + 3}));
    ASSERT_TRUE(g.thumb);
    const std::int32_t track_bottom = g.rows_top + 8 * 32;
    EXPECT_EQ(g.thumb->y + g.thumb->h, track_bottom);
    // The track is 8 × 32 = 256 high and eight of twelve rows show, so the thumb gets 2048 / 12 =
    // 170 in whole pixels.
    EXPECT_EQ(g.thumb->h, 8 * 256 / 12);

    // Every row fits: no scroll bar; no match: room for the empty message.
    EXPECT_FALSE(views::popup_geometry(popup, anchor, 8, 1280, 800, 1.0f).thumb);
    popup.scroll = 0;
    auto empty = views::popup_geometry(popup, anchor, 0, 1280, 800, 1.0f);
    EXPECT_EQ(empty.first, empty.last);
    // Two rows of 32: the search field and the message that stands in for the matches.
    EXPECT_EQ(empty.box.h, 8 + 64 + 3);
    EXPECT_FALSE(empty.thumb);
}

TEST(SpacesPopup, keeps_inside_the_client_area) {
    views::SavedSpacesPopup popup;
    // Placed at the anchor's left edge, a box 240 wide would reach 1440, so it is pushed back to
    // end one pixel inside the client area.
    auto right = views::popup_geometry(popup, {1200, 0, 60, 40}, 3, 1280, 800, 1.0f);
    EXPECT_EQ(right.box.x + right.box.w, 1280 - 1);
    auto low = views::popup_geometry(popup, {10, 780, 60, 40}, 3, 1280, 800, 1.0f);
    EXPECT_EQ(low.box.y + low.box.h, 800 - 1);
    // The client area is smaller than the box wants to be, so the box shrinks to 200 - 2 by 100 -
    // 2, with one pixel free on each side.
    auto small = views::popup_geometry(popup, {0, 0, 10, 10}, 20, 200, 100, 1.0f);
    EXPECT_EQ(small.box.w, 198);
    EXPECT_EQ(small.box.h, 98);
    EXPECT_EQ(small.box.x, 1);
    EXPECT_EQ(small.box.y, 1);
}

TEST(SpacesPopup, paints_its_hit_rectangles_search_rows_box) {
    render::SizedFont font = render::load_ui_font(13, false, false);
    std::vector<std::uint32_t> pixels(400 * 500, 0);
    render::Canvas canvas = render::canvas_over(pixels.data(), 400, 500);
    views::SavedSpacesPopup popup;
    popup.anchor = core::Rect{10, 0, 50, 30};
    popup.hovered = 1;
    auto spaces = spaces_named(3);
    auto hits = views::paint_saved_spaces_popup(canvas, font, popup, spaces, 1.0f, {});
    // One search field, three rows and the box itself, which comes last, after the parts that lie
    // within it.
    ASSERT_EQ(hits.size(), 5u);
    EXPECT_EQ(hits[0].kind, views::PopupHitKind::Search);
    for (std::size_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(hits[i].kind, views::PopupHitKind::Row);
        EXPECT_EQ(hits[i].row, i - 1);
    }
    EXPECT_EQ(hits[4].kind, views::PopupHitKind::Box);
    popup.query = "nothing";
    // Without a match the rows go, and the search field and the box remain.
    EXPECT_EQ(views::paint_saved_spaces_popup(canvas, font, popup, spaces, 1.0f, {}).size(), 2u);
    // The anchor is what makes the popup paintable: without it there is nothing to hit.
    popup.anchor.reset();
    EXPECT_TRUE(views::paint_saved_spaces_popup(canvas, font, popup, spaces, 1.0f, {}).empty());
}

TEST(SpacesPopup, a_click_in_the_search_field_puts_the_caret_at_the_nearest_character) {
    TestPanes panes;
    std::optional<views::SavedSpacesPopup> popup;
    render::SizedFont font = render::load_ui_font(13, false, false);
    views::open_saved_spaces_popup(popup, {0, 0, 10, 10}, "abcdef", panes.host());
    const core::Rect field{20, 0, 200, 30};
    const std::int32_t three = render::measure_text(font, "abc");
    // The text starts 12 pixels inside the field, so this click falls exactly on the boundary
    // after "abc".
    views::click_popup_search(popup, font, field.x + 12 + three, field, 1.0f, panes.host());
    EXPECT_EQ(popup->caret, 3u);
    // Clicks left or right of the text clamp to its ends, 0 and 6.
    views::click_popup_search(popup, font, 0, field, 1.0f, panes.host());
    EXPECT_EQ(popup->caret, 0u);
    views::click_popup_search(popup, font, 1000, field, 1.0f, panes.host());
    EXPECT_EQ(popup->caret, 6u);
}
