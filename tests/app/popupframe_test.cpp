#include "app/popupframe.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/hosts/spaces.h"

namespace {

// Ten saved spaces "space a" .. "space j" whose folders do not exist, so a
// choice closes the popup and opens nothing.
app::App app_with_popup(std::string query = {}) {
    app::App app;
    app.ui.font = std::make_unique<render::SizedFont>(render::load_ui_font(13, false, false));
    app.settings.palettes = core::builtin_palettes();
    app.screen.frame_width = 640;
    app.screen.frame_height = 480;
    app.screen.frame.assign(640 * 480, 0);
    for (int i = 0; i < 10; ++i)
        app.views.saved.push_back({"space " + std::string(1, static_cast<char>('a' + i)), "/nowhere/at/all", {}, {}, {}, {}, {}});
    views::open_saved_spaces_popup(app.views.popup, {100, 0, 80, 40}, std::move(query), app::spaces_host(app));
    app::paint_popup_over_frame(app, {0, 0, 640, 480});
    return app;
}

const views::PopupHit& first_of(const app::App& app, views::PopupHitKind kind) {
    for (const views::PopupHit& hit : app.views.popup->hits)
        if (hit.kind == kind) return hit;
    throw std::runtime_error("no such hit rectangle");
}

void key(app::App& app, std::variant<plat::KeyCode, std::string> k) { EXPECT_TRUE(app::popup_key(app, k)); }

}  // namespace

TEST(PopupFrame, paints_over_the_frame_and_keeps_its_hit_rectangles) {
    app::App app = app_with_popup();
    ASSERT_TRUE(app.views.popup);
    const auto& hits = app.views.popup->hits;
    // Search, eight rows of ten, the box.
    ASSERT_EQ(hits.size(), 10u);
    const core::Rect box = hits.back().rect;
    EXPECT_EQ(box.x, 100);
    EXPECT_EQ(box.y, 44);
    std::size_t painted = 0;
    for (std::int32_t y = box.y; y < box.y + box.h; ++y)
        for (std::int32_t x = box.x; x < box.x + box.w; ++x) painted += app.screen.frame[static_cast<std::size_t>(y) * 640 + x] != 0;
    EXPECT_GT(painted, static_cast<std::size_t>(box.w * box.h / 2));
    EXPECT_EQ(app.screen.frame[0], 0u);  // nothing outside it
}

TEST(PopupFrame, typing_edits_the_query_and_the_editing_keys_move_through_it) {
    app::App app = app_with_popup();
    key(app, std::string("sPace "));
    key(app, std::string("\xC3\xA9"));  // é: two bytes, one character
    EXPECT_EQ(app.views.popup->query, "sPace \xC3\xA9");
    key(app, plat::KeyCode::Left);
    EXPECT_EQ(app.views.popup->caret, 6u);
    key(app, plat::KeyCode::Delete);
    EXPECT_EQ(app.views.popup->query, "sPace ");
    key(app, std::string("c"));
    key(app, plat::KeyCode::Home);
    key(app, plat::KeyCode::Delete);
    EXPECT_EQ(app.views.popup->query, "Pace c");
    key(app, plat::KeyCode::End);
    key(app, plat::KeyCode::Backspace);
    EXPECT_EQ(app.views.popup->query, "Pace ");
    key(app, std::string("\x03"));  // a chord's control character is not typed
    EXPECT_EQ(app.views.popup->query, "Pace ");
    key(app, plat::KeyCode::Escape);
    EXPECT_FALSE(app.views.popup);
    EXPECT_FALSE(app::popup_key(app, std::string("x")));  // closed: the key goes on
}

TEST(PopupFrame, arrows_move_the_highlight_and_the_page_follows_it) {
    app::App app = app_with_popup();
    key(app, plat::KeyCode::Down);
    EXPECT_EQ(app.views.popup->hovered, 0u);
    for (int i = 0; i < 9; ++i) key(app, plat::KeyCode::Down);
    EXPECT_EQ(app.views.popup->hovered, 9u);  // the last match, not past it
    EXPECT_EQ(app.views.popup->scroll, 2u);   // rows 2..9 shown
    key(app, plat::KeyCode::PageUp);
    EXPECT_EQ(app.views.popup->hovered, 1u);
    EXPECT_EQ(app.views.popup->scroll, 1u);
    key(app, plat::KeyCode::Up);
    key(app, plat::KeyCode::Up);
    EXPECT_EQ(app.views.popup->hovered, 0u);
    EXPECT_EQ(app.views.popup->scroll, 0u);
    // A new query starts again at the top.
    key(app, std::string("e"));
    EXPECT_FALSE(app.views.popup->hovered);
    // Enter with no match leaves the popup open.
    key(app, std::string("zzz"));
    key(app, plat::KeyCode::Enter);
    EXPECT_TRUE(app.views.popup);
}

TEST(PopupFrame, clicks_choose_a_row_place_the_caret_or_close_it) {
    app::App app = app_with_popup("space");
    // Pointer over the third row highlights it.
    const core::Rect third = app.views.popup->hits[3].rect;
    EXPECT_TRUE(app::popup_pointer_move(app, third.x + 5, third.y + 5));
    EXPECT_EQ(app.views.popup->hovered, 2u);
    EXPECT_FALSE(app::popup_pointer_move(app, 5, 300));  // outside: the panes' and views'

    // A press in the search field's left end puts the caret before the query.
    const core::Rect search = first_of(app, views::PopupHitKind::Search).rect;
    app.pointer.x = search.x + 1;
    app.pointer.y = search.y + 5;
    EXPECT_TRUE(app::popup_button(app, 0, false));
    EXPECT_TRUE(app::popup_button(app, 0, true));
    ASSERT_TRUE(app.views.popup);
    EXPECT_EQ(app.views.popup->caret, 0u);

    // The wheel over it scrolls its rows, within the list.
    app.pointer.x = third.x + 5;
    app.pointer.y = third.y + 5;
    EXPECT_TRUE(app::popup_wheel(app, -5));
    EXPECT_EQ(app.views.popup->scroll, 2u);
    EXPECT_TRUE(app::popup_wheel(app, 1));
    EXPECT_EQ(app.views.popup->scroll, 1u);

    // A row's press takes the choice: its folder is gone, so no space opens.
    EXPECT_TRUE(app::popup_button(app, 0, false));
    EXPECT_FALSE(app.views.popup);
    EXPECT_TRUE(app.views.open.spaces.empty());

    // A press outside closes the popup and is taken.
    app::App other = app_with_popup();
    other.pointer.x = 5;
    other.pointer.y = 400;
    EXPECT_TRUE(app::popup_button(other, 0, false));
    EXPECT_FALSE(other.views.popup);
    EXPECT_FALSE(app::popup_button(other, 0, true));
}

TEST(PopupFrame, closes_when_the_views_open_something_or_hold_a_press) {
    struct Case {
        const char* what;
        void (*open)(views::Overlay&);
    };
    const Case cases[] = {
        {"a menu", [](views::Overlay& o) { o.popup_open = true; }},
        {"the settings", [](views::Overlay& o) { o.settings_open = true; }},
        {"a held press", [](views::Overlay& o) { o.press_capture = true; }},
    };
    for (const Case& c : cases) {
        app::App app = app_with_popup();
        EXPECT_FALSE(app::close_popup_under_views(app)) << "nothing of the views is open yet";
        ASSERT_TRUE(app.views.popup);
        app.screen.needs_frame = false;
        c.open(app.ui.overlay);
        EXPECT_TRUE(app::close_popup_under_views(app)) << c.what;
        EXPECT_FALSE(app.views.popup) << c.what;
        EXPECT_TRUE(app.screen.needs_frame) << c.what;
    }
}
