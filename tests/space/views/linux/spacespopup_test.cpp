// Choosing a saved space in the popup opens it.
#include "space/views/spacespopup.h"

#include <gtest/gtest.h>

#include "tests/app/tempdir.h"
#include "tests/space/views/spaces_host.h"

TEST(SpacesPopupChoice, the_chosen_match_opens_as_a_space) {
    TempDir dir;
    std::filesystem::create_directories(dir.path / "blog");
    std::filesystem::create_directories(dir.path / "shop");
    TestPanes panes;
    views::SpacesState views;
    std::optional<views::SavedSpacesPopup> popup;
    std::vector<core::Space> spaces;
    for (const char* name : {"blog", "shop", "shop-admin"})
        spaces.push_back({name, dir.file(name == std::string("shop-admin") ? "gone" : name), {}, {}, {}, {}, {}});
    views::open_saved_spaces_popup(popup, {0, 0, 10, 10}, "SHOP", panes.host());
    // The matches are "shop" and "shop-admin"; the first is row 0.
    EXPECT_EQ(views::apply_popup_choice(views, popup, spaces, 0, panes.host()), std::nullopt);
    EXPECT_FALSE(popup);
    ASSERT_EQ(views.spaces.size(), 1u);
    EXPECT_EQ(views.spaces[0].name, "shop");
    EXPECT_EQ(views.spaces[0].folder, dir.file("shop"));
    EXPECT_TRUE(views.space_view);
    EXPECT_FALSE(panes.panes.empty());
}
