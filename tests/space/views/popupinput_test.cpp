#include "space/views/popupinput.h"

#include <gtest/gtest.h>

namespace {

// Three saved spaces and an open popup whose last paint left a search field
// at (10, 10) and one row per space below it.
struct OpenPopup {
    std::vector<core::Space> saved;
    std::optional<views::SavedSpacesPopup> popup{views::SavedSpacesPopup{}};
    OpenPopup() {
        for (const char* name : {"alpha", "beta", "gamma"}) saved.push_back({name, "/nowhere", {}, {}, {}, {}, {}});
        popup->anchor = core::Rect{0, 0, 10, 10};
        popup->hits = {{views::PopupHitKind::Search, {10, 10, 100, 20}, 0},
                       {views::PopupHitKind::Row, {10, 30, 100, 20}, 0},
                       {views::PopupHitKind::Row, {10, 50, 100, 20}, 1},
                       {views::PopupHitKind::Box, {0, 0, 120, 100}, 0}};
    }
};

}  // namespace

TEST(PopupInput, enter_chooses_the_highlighted_row_and_escape_closes_without_a_request) {
    OpenPopup open;
    // Nothing highlighted: the first match.
    const views::PopupResponse first = views::popup_key(open.popup, open.saved, plat::KeyCode::Enter);
    ASSERT_TRUE(first.request);
    EXPECT_EQ(std::get<views::ApplyPopupChoice>(*first.request).row, 0u);
    views::popup_key(open.popup, open.saved, plat::KeyCode::Down);
    views::popup_key(open.popup, open.saved, plat::KeyCode::Down);
    const views::PopupResponse chosen = views::popup_key(open.popup, open.saved, plat::KeyCode::Enter);
    ASSERT_TRUE(chosen.request);
    EXPECT_EQ(std::get<views::ApplyPopupChoice>(*chosen.request).row, 1u);

    const views::PopupResponse closed = views::popup_key(open.popup, open.saved, plat::KeyCode::Escape);
    EXPECT_TRUE(closed.taken);
    EXPECT_TRUE(closed.redraw);
    EXPECT_FALSE(closed.request);
    EXPECT_FALSE(open.popup);
    // Closed, it takes nothing more.
    EXPECT_FALSE(views::popup_key(open.popup, open.saved, plat::KeyCode::Enter).taken);
}

TEST(PopupInput, presses_choose_a_row_place_the_caret_or_close_the_popup) {
    struct Case {
        std::int32_t x, y;
        bool released;
        bool taken, still_open;
        int request;  // -1 none, 0 a row's choice, 1 a click in the search field
    } cases[] = {
        {20, 55, false, true, true, 0},
        {40, 15, false, true, true, 1},
        {5, 90, false, true, true, -1},    // the box, between rows
        {300, 300, false, true, false, -1},  // outside: closes, and is taken
        {300, 300, true, false, true, -1},   // a release outside is not the popup's
        {20, 55, true, true, true, -1},
    };
    for (const Case& c : cases) {
        OpenPopup open;
        const views::PopupResponse r = views::popup_button(open.popup, 0, c.released, c.x, c.y);
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + (c.released ? " released" : " pressed"));
        EXPECT_EQ(r.taken, c.taken);
        EXPECT_EQ(open.popup.has_value(), c.still_open);
        EXPECT_EQ(r.request ? static_cast<int>(r.request->index()) : -1, c.request);
        if (c.request == 0) {
            EXPECT_EQ(std::get<views::ApplyPopupChoice>(*r.request).row, 1u);
        } else if (c.request == 1) {
            EXPECT_EQ(std::get<views::ClickPopupSearch>(*r.request).pointer_x, 40);
        }
    }
}
