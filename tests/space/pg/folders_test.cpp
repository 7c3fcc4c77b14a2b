#include "space/pg/folders.h"

#include <gtest/gtest.h>

#include "core/path.h"
#include "tests/plat/env_fixture.h"

namespace {

std::string joined(std::initializer_list<std::string_view> parts) {
    std::filesystem::path path;
    for (std::string_view part : parts) path /= core::path_from_utf8(part);
    return core::path_to_utf8(path);
}

bool is_hex8(std::string_view text) {
    return text.size() == 8 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

TEST(PostgresFolders, a_data_folder_is_named_from_the_project_and_a_hash_of_its_path) {
    // FNV-1a of the single byte "a" is e40c292c (the published test vector).
    EXPECT_EQ(pg::data_folder_name(0, "a"), "a-e40c292c");

    struct Case {
        std::string_view folder;
        std::string_view prefix;
    };
    const Case cases[] = {
        {"/work/My App", "my-app-"},
        {"/work/My App/", "my-app-"},
        {"/work/\xc3\x84\xc3\x96", "project-"},  // no ASCII letter or digit: "ÄÖ"
        {"/work/--", "project-"},
        {"/work/_under_9", "_under_9-"},
        {"/work/-.web.-", "web-"},
        // 44 characters: cut to 40, the last of them a "-" that is trimmed.
        {"/work/abcdefghijklmnopqrstuvwxyzabcdefghijklm-nopq", "abcdefghijklmnopqrstuvwxyzabcdefghijklm-"},
        {"/work/\xc3\xa9t\xc3\xa9", "t-"},  // "été"
    };
    for (const Case& c : cases) {
        const std::string name = pg::data_folder_name(0, c.folder);
        SCOPED_TRACE(std::string(c.folder));
        ASSERT_TRUE(name.starts_with(c.prefix)) << name;
        EXPECT_TRUE(is_hex8(name.substr(c.prefix.size()))) << name;
    }
    // A separator at the end is the same folder; another parent is another project.
    EXPECT_EQ(pg::data_folder_name(0, "/work/My App/"), pg::data_folder_name(0, "/work/My App"));
    EXPECT_NE(pg::data_folder_name(0, "/home/My App"), pg::data_folder_name(0, "/work/My App"));
}

TEST(PostgresFolders, a_further_slot_gets_its_own_folder_numbered_from_two) {
    const std::string first = pg::data_folder_name(0, "/work/shop");
    EXPECT_EQ(pg::data_folder_name(1, "/work/shop"), first + "-2");
    EXPECT_EQ(pg::data_folder_name(2, "/work/shop"), first + "-3");
    EXPECT_EQ(pg::data_folder_name(4294967295u, "/work/shop"), first + "-4294967296");
}

TEST(PostgresFolders, programs_and_data_sit_in_their_folders_under_the_root) {
    EXPECT_EQ(pg::postgres_bin_folder("/srv/pgroot", "17.12"), joined({"/srv/pgroot", "postgres", "17.12", "bin"}));
    const std::string data = pg::postgres_data_folder(1, "/srv/pgroot", "/work/shop");
    EXPECT_EQ(data, joined({"/srv/pgroot", "postgres-data", pg::data_folder_name(1, "/work/shop")}));
    EXPECT_EQ(pg::postgres_cluster_folder(data), joined({data, "data"}));
}

TEST(PostgresFolders, the_root_is_the_override_else_the_local_data_folder) {
    EXPECT_EQ(pg::postgres_root(std::string("/tmp/given")), "/tmp/given");
    ScopedEnv env;
    env.set("XDG_DATA_HOME", "/tmp/xdg-data");
    env.set("LOCALAPPDATA", "/tmp/xdg-data");  // the same folder's name on Windows
    EXPECT_EQ(pg::postgres_root(), joined({"/tmp/xdg-data", "tessaloo", "services"}));
}
