// The vaults card's walk: when it starts, what it keeps, and what it lists.
#include "space/tasks/vaultcard.h"

#include <gtest/gtest.h>

#include "tests/core/project_fixture.h"

namespace tasks {
namespace {

VaultRead read_for(std::string project, std::vector<std::string> env) {
    VaultRead read;
    read.project = std::move(project);
    read.vault.env_paths = std::move(env);
    read.media.loaded = true;
    return read;
}

TEST(VaultCard, one_walk_per_project_and_again_once_files_change) {
    VaultCardState state;
    const std::optional<std::string> a = "/p/a", b = "/p/b";
    EXPECT_FALSE(start_vault_read(state, std::nullopt));
    ASSERT_TRUE(start_vault_read(state, a));
    EXPECT_FALSE(start_vault_read(state, a));  // one at a time
    vault_read_done(state, a, read_for("/p/a", {".env"}));
    EXPECT_EQ(state.vault->env_paths, std::vector<std::string>{".env"});
    EXPECT_FALSE(start_vault_read(state, a));

    state.stale = true;
    ASSERT_TRUE(start_vault_read(state, a));
    EXPECT_EQ(state.vault->env_paths, std::vector<std::string>{".env"});  // kept while the walk runs

    // The project changed while the walk ran: its result is dropped.
    vault_read_done(state, b, read_for("/p/a", {".env", ".env.test"}));
    EXPECT_EQ(state.project, "/p/a");
    EXPECT_EQ(state.vault->env_paths.size(), 1u);
    ASSERT_TRUE(start_vault_read(state, b));
    state.tab = vaults::kAssetsTab;
    vault_read_done(state, b, read_for("/p/b", {}));
    EXPECT_EQ(state.project, "/p/b");
    EXPECT_EQ(state.tab, vaults::kSecretsTab);  // a new project opens on its secrets
}

TEST(VaultCard, wanted_height_follows_the_longest_list) {
    VaultCardState state;
    EXPECT_FLOAT_EQ(vault_card_height(state), 4 * 28 + 63);
    state.vault = views::VaultList{{"a", "b", "c", "d", "e"}, false};
    EXPECT_FLOAT_EQ(vault_card_height(state), 6 * 28 + 63);
    state.media.loaded = true;
    state.media.paths.assign(9, "x.png");
    EXPECT_FLOAT_EQ(vault_card_height(state), 7 * 28 + 63);  // at most six media rows
}

TEST(VaultCard, the_walk_lists_env_names_and_counts_media) {
    ProjectFolder project;
    project.write(".env", "SECRET=1");
    project.write("web/.env.local", "");
    project.write("img/a.png", "");
    project.write("img/b.mp4", "");
    project.write("src/main.ts", "");
    const VaultRead read = read_vault(project.dir());
    EXPECT_EQ(read.vault.env_paths, (std::vector<std::string>{".env", "web/.env.local"}));
    EXPECT_TRUE(read.media.loaded);
    EXPECT_EQ(read.media.total, 2u);
    EXPECT_EQ(read.media.paths, (std::vector<std::string>{"img/a.png", "img/b.mp4"}));
}

}  // namespace
}  // namespace tasks
