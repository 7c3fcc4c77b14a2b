// The vaults card: its tab labels by width, and what each tab shows in a
// headless frame.
#include "space/vaults/vaultscard.h"

#include <gtest/gtest.h>

#include "tests/space/views/frames.h"
#include "ui/widgets/labels.h"

namespace vaults {
namespace {

TEST(VaultsCard, tab_labels_by_width) {
    struct Case {
        float width;
        std::int32_t selected;
        std::uint64_t problems;
        std::vector<VaultTab> tabs;
    };
    const Case cases[] = {
        {229, kAssetsTab, 0, {{"##secrets", true, kSecretsTab}, {"##license", true, kLicenseTab}, {"Assets", true, kAssetsTab}}},
        {229, kSecretsTab, 0, {{"Secrets", true, kSecretsTab}, {"##license", true, kLicenseTab}, {"##assets", true, kAssetsTab}}},
        {230, kAssetsTab, 0, {{"Secrets", false, kSecretsTab}, {"License", false, kLicenseTab}, {"Assets", false, kAssetsTab}}},
        {289, kSecretsTab, 0, {{"Secrets", false, kSecretsTab}, {"License", false, kLicenseTab}, {"Assets", false, kAssetsTab}}},
        {290, kAssetsTab, 0, {{"Secrets", true, kSecretsTab}, {"License", true, kLicenseTab}, {"Assets", true, kAssetsTab}}},
        {0, kSecretsTab, 0, {{"Secrets", false, kSecretsTab}, {"License", false, kLicenseTab}, {"Assets", false, kAssetsTab}}},
        // The packages the licence risks name stand on the tab, also when its word is hidden.
        {400, kSecretsTab, 3, {{"Secrets", true, kSecretsTab}, {"License 3", true, kLicenseTab}, {"Assets", true, kAssetsTab}}},
        {200, kSecretsTab, 3, {{"Secrets", true, kSecretsTab}, {"3##license", true, kLicenseTab}, {"##assets", true, kAssetsTab}}},
        {200, kLicenseTab, 3, {{"##secrets", true, kSecretsTab}, {"License 3", true, kLicenseTab}, {"##assets", true, kAssetsTab}}},
    };
    for (const Case& c : cases) EXPECT_EQ(vault_tabs(c.width, c.selected, c.problems), c.tabs) << c.width;
}

struct CardScreen {
    views::test::Frames frames;
    std::optional<views::VaultList> vault;
    views::MediaList media;
    std::int32_t tab = kSecretsTab;
    float width = 400;
    std::function<void(quorl::Ctx&)> license;
    CardScreen() {
        frames.view = [this] {
            quorl::Style holder;
            holder.width = quorl::fixed(width);
            holder.height = quorl::fixed(400);
            quorl::column(frames.ctx, holder);
            VaultCardData data{&vault, &media, {}};
            data.license_tab = license;
            vaults_card(frames.ctx, width, tab, data, quorl::theme_marker(1));
            quorl::end_container(frames.ctx);
        };
    }
    bool shows(std::string_view text) { return frames.shows(text); }
};

TEST(VaultsCard, secrets_before_the_walk_without_files_and_with_names) {
    CardScreen card;
    card.frames.frames(2);
    EXPECT_TRUE(card.shows(".env files"));
    EXPECT_TRUE(card.shows("View only"));
    EXPECT_FALSE(card.shows("No .env files"));  // loading rows stand in

    card.vault = views::VaultList{};
    card.frames.frames(2);
    EXPECT_TRUE(card.shows("No .env files"));
    EXPECT_TRUE(card.shows("0"));

    card.vault = views::VaultList{{".env", "a/b/.env/", "web/.env.local"}, true};
    card.frames.frames(2);
    EXPECT_TRUE(card.shows("3"));
    EXPECT_TRUE(card.shows(".env"));
    EXPECT_TRUE(card.shows("a/b"));
    EXPECT_TRUE(card.shows(".env.local"));
    EXPECT_TRUE(card.shows("web"));
    EXPECT_TRUE(card.shows("Only the first 300 files were read."));
    EXPECT_FALSE(card.shows("No .env files"));
}

TEST(VaultsCard, assets_tab_by_click_with_its_counts) {
    CardScreen card;
    card.vault = views::VaultList{{".env"}, false};
    card.media.loaded = true;
    card.media.total = 1234;
    for (int i = 0; i < 500; ++i) card.media.paths.push_back("img/p" + std::to_string(i) + ".png");
    card.frames.frames(2);
    ASSERT_TRUE(card.frames.click("Assets"));
    EXPECT_EQ(card.tab, kAssetsTab);
    card.frames.frames(2);
    EXPECT_TRUE(card.shows("Media"));
    EXPECT_TRUE(card.shows("1,234"));
    EXPECT_TRUE(card.shows("first 500 listed"));
    EXPECT_TRUE(card.shows("p0.png"));
    EXPECT_FALSE(card.shows("p499.png"));  // only the rows in view are drawn
    EXPECT_FALSE(card.shows(".env files"));

    card.media.paths.clear();
    card.media.total = 0;
    card.frames.frames(2);
    EXPECT_TRUE(card.shows("No pictures, video, sound or fonts"));
    EXPECT_FALSE(card.shows("first 0 listed"));
}

TEST(VaultsCard, an_unknown_tab_value_shows_the_secrets) {
    CardScreen card;
    card.vault = views::VaultList{};
    card.tab = 7;
    card.frames.frames(2);
    EXPECT_TRUE(card.shows("No .env files"));
}

TEST(VaultsCard, the_license_tab_draws_the_licence_feature_body) {
    CardScreen card;
    card.vault = views::VaultList{};
    card.tab = kLicenseTab;
    card.license = [](quorl::Ctx& ctx) { quorl::label(ctx, "licence body"); };
    card.frames.frames(2);
    EXPECT_TRUE(card.shows("licence body"));
    EXPECT_FALSE(card.shows("No .env files"));
    EXPECT_TRUE(card.frames.click("Secrets"));
    EXPECT_EQ(card.tab, kSecretsTab);
    EXPECT_TRUE(card.shows("No .env files"));
}

}  // namespace
}  // namespace vaults
