#include "app/board/strip.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/layout.h"

namespace {

// Five panes paged by a slider, two on screen, the first one focused.
app::App sliding_app() {
    app::App app;
    app.screen.frame_width = 1000;
    app.screen.frame_height = 700;
    app.settings.derived.slider_paging = true;
    for (std::uint64_t id = 1; id <= 5; ++id) {
        app::Pane pane;
        pane.id = id;
        app.terminals.panes.push_back(std::move(pane));
    }
    app.terminals.focused = 0;
    return app;
}

views::StripModel strip_of(const app::App& app) {
    return app::strip_model(app::app_card_inputs(app), app::pane_content_rect(app), app.terminals.panes);
}

}  // namespace

TEST(Strip, a_slider_with_more_columns_than_the_screen_shows_its_band) {
    app::App app = sliding_app();
    views::StripModel strip = strip_of(app);
    EXPECT_EQ(strip.state, 0u);
    EXPECT_EQ(strip.count, 5u);
    EXPECT_EQ(strip.first, 0u);
    EXPECT_EQ(strip.band.h, 26);
    EXPECT_EQ(strip.label, "1–2 of 5");

    app.terminals.panes[3].attention = true;  // off screen, it waits for the user
    strip = strip_of(app);
    EXPECT_EQ(strip.state, 1u);
    EXPECT_EQ(strip.waiting, 3u);

    app.settings.derived.slider_paging = false;
    EXPECT_EQ(strip_of(app).state, 2u) << "tabs paging has no strip";
}

TEST(Strip, scrolling_keeps_the_focus_on_screen) {
    struct Case {
        std::size_t focused, asked, first, focus_after;
    };
    const Case cases[] = {
        {0, 2, 2, 2},  // the focus lay before the columns shown: their first pane
        {4, 1, 1, 2},  // it lay past them: their last pane
        {2, 1, 1, 2},  // already shown: it stays
        {0, 9, 3, 3},  // past the end: the last two columns
    };
    for (const Case& c : cases) {
        app::App app = sliding_app();
        app.terminals.focused = c.focused;
        const std::optional<std::size_t> focus =
            app::scroll_pane_rows(app.terminals, app.screen, app::app_card_inputs(app), app::pane_content_rect(app), c.asked);
        EXPECT_EQ(app.terminals.slider_position, c.first) << c.asked;
        EXPECT_EQ(focus.value_or(c.focused), c.focus_after) << c.asked;
        if (focus) app.terminals.focused = *focus;
        EXPECT_EQ(strip_of(app).first, c.first) << "the strip shows what it asked for";
    }
}

TEST(Strip, the_waiting_button_brings_its_column_on_screen) {
    app::App app = sliding_app();
    const std::optional<std::size_t> focus =
        app::show_strip_column(app.terminals, app.screen, app::app_card_inputs(app), app::pane_content_rect(app), 4);
    ASSERT_EQ(focus, std::optional<std::size_t>(4));
    app.terminals.focused = *focus;
    EXPECT_EQ(strip_of(app).first, 3u);
    // No such column: nothing to focus.
    EXPECT_EQ(app::show_strip_column(app.terminals, app.screen, app::app_card_inputs(app), app::pane_content_rect(app), 9),
              std::nullopt);
}
