// Choosing a saved space in the popup opens it with a real shell.
#include "app/spacespopup.h"

#include <gtest/gtest.h>

#include "../tempdir.h"
#include "app/app.h"
#include "app/panes/paneedit.h"

TEST(SpacesPopupChoice, the_chosen_match_opens_as_a_space) {
    TempDir dir;
    std::filesystem::create_directories(dir.path / "blog");
    std::filesystem::create_directories(dir.path / "shop");
    app::App app;
    app.settings.derived.shell = "/bin/sh";
    for (const char* name : {"blog", "shop", "shop-admin"})
        app.spaces.push_back({name, dir.file(name == std::string("shop-admin") ? "gone" : name), {}, {}, {}, {}, {}});
    app::open_saved_spaces_popup(app, {0, 0, 10, 10}, "SHOP");
    // The matches are "shop" and "shop-admin"; the first is row 0.
    EXPECT_EQ(app::apply_popup_choice(app, 0), std::nullopt);
    EXPECT_FALSE(app.spaces_popup);
    ASSERT_EQ(app.views.spaces.size(), 1u);
    EXPECT_EQ(app.views.spaces[0].name, "shop");
    EXPECT_EQ(app.views.spaces[0].folder, dir.file("shop"));
    EXPECT_TRUE(app.views.space_view);
    EXPECT_FALSE(app.terminals.panes.empty());
    app::close_all_panes(app);
}
