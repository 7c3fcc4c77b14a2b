// The bench's small routines: badges, route words and item routes, groups,
// env file names, the bench's JSON files, routes under a folder.
#include "space/checks/helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(BenchHelpers, methods_give_their_badge_and_index) {
    struct Case {
        std::string_view method;
        std::uint8_t tone;
        std::size_t index;
    };
    const Case cases[] = {{"GET", 1, 0}, {"HEAD", 1, 5}, {"POST", 2, 1}, {"PUT", 3, 2}, {"PATCH", 3, 3},
                          {"DELETE", 4, 4}, {"OPTIONS", 0, 6}, {"get", 0, 0}, {"ANY", 0, 0}, {"TRACE", 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(checks::method_class(c.method), c.tone) << c.method;
        EXPECT_EQ(checks::method_index(c.method), c.index) << c.method;
    }
}

TEST(BenchHelpers, route_words_match_whole_segments) {
    EXPECT_TRUE(checks::path_has_word("/api/Auth/Login", checks::kSignInWords));
    EXPECT_TRUE(checks::path_has_word("/v1/sign-in", checks::kSignInWords));
    EXPECT_FALSE(checks::path_has_word("/v1/signing", checks::kSignInWords));
    EXPECT_FALSE(checks::path_has_word("/api/login.json", checks::kSignInWords));
    EXPECT_FALSE(checks::path_has_word("/api/login.json", checks::kSignUpWords));
    EXPECT_TRUE(checks::path_has_word("/users/SignUp", checks::kSignUpWords));
}

TEST(BenchHelpers, item_routes_have_one_parameter_segment_more) {
    const std::vector<scan::Route> routes = {
        {"GET", "/users", "a.py"},        {"GET", "/users/{id}/x", "a.py"}, {"GET", "/api/users/{id}/posts", "a.py"},
        {"GET", "/api/users/me", "a.py"}, {"PUT", "/api/users/:id", "a.py"}, {"GET", "/api/Users/{id}", "a.py"},
        {"GET", "/users/<int:id>", "a.py"}, {"DELETE", "/users/[...slug]", "a.py"}, {"GET", "/users/id", "a.py"},
    };
    const std::vector<std::string_view> get = {"GET"}, change = {"PUT", "PATCH"}, none = {};
    const std::vector<std::string_view> api_users = {"", "api", "users"}, users = {"", "users"};
    EXPECT_EQ(checks::find_item_route(routes, get, api_users), std::optional<std::size_t>(5));
    EXPECT_EQ(checks::find_item_route(routes, change, api_users), std::optional<std::size_t>(4));
    EXPECT_EQ(checks::find_item_route(routes, none, api_users), std::nullopt);
    EXPECT_EQ(checks::find_item_route(routes, get, users), std::optional<std::size_t>(6));
    const std::vector<std::string_view> del = {"DELETE"};
    EXPECT_EQ(checks::find_item_route(routes, del, users), std::optional<std::size_t>(7));
    EXPECT_FALSE(checks::is_path_parameter("id"));
    EXPECT_FALSE(checks::is_path_parameter(""));
}

TEST(BenchHelpers, groups_are_picked_inside_the_range) {
    const std::vector<std::string> groups = {"a", "b", "a", "a", "b"};
    EXPECT_EQ(checks::routes_in_group(groups, 1, 4, "a"), (std::vector<std::size_t>{2, 3}));
    EXPECT_EQ(checks::routes_in_group(groups, 0, 99, "b"), (std::vector<std::size_t>{1, 4}));
    EXPECT_TRUE(checks::routes_in_group(groups, 0, 5, "A").empty());
}

TEST(BenchHelpers, env_files_are_plain_files_with_env_names) {
    struct Case {
        plat::FolderEntry entry;
        bool env;
    };
    const Case cases[] = {
        {{".env"}, true},          {{".env.local"}, true},         {{".env.production"}, true}, {{".env."}, true},
        {{".env.example"}, false}, {{".env.sample"}, false},       {{".envrc"}, false},         {{"env"}, false},
        {{".env.d", true}, false}, {{".env.x", false, true}, false}, {{".env.y", false, false, false, false}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(checks::is_env_file(c.entry).has_value(), c.env) << c.entry.name;
}

TEST(BenchHelpers, routes_count_under_a_folder) {
    const std::vector<scan::Route> routes = {{"GET", "/a", "apps/api/main.py"}, {"GET", "/b", "apps\\api\\x.py"},
                                             {"GET", "/c", "apps/api2/main.py"}, {"GET", "/d", ""}};
    EXPECT_EQ(checks::count_routes_under(routes, "apps\\api\\"), 2u);
    EXPECT_EQ(checks::count_routes_under(routes, "apps/api"), 2u);
    EXPECT_EQ(checks::count_routes_under(routes, "/"), 4u);
    EXPECT_EQ(checks::count_routes_under(routes, ""), 4u);
}

TEST(BenchHelpers, chunked_is_found_in_any_case) {
    EXPECT_TRUE(checks::is_chunked("gzip, Chunked"));
    EXPECT_FALSE(checks::is_chunked("gzip"));
}

TEST(BenchHelpers, project_json_reads_only_whole_documents) {
    const auto dir = std::filesystem::path(testing::TempDir()) / "bench-helpers";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / ".tessaloo");
    auto write = [&](const char* name, std::string_view text) { std::ofstream(dir / ".tessaloo" / name, std::ios::binary) << text; };
    write("cut.json", "{\"a\":");
    write("bad.json", "{\"a\":\"\xff\"}");
    write("twice.json", "{\"a\":1,\"a\":2}");
    const std::string project = dir.string();
    EXPECT_FALSE(checks::read_project_json(project, "missing.json"));
    EXPECT_FALSE(checks::read_project_json(project, "cut.json"));
    EXPECT_FALSE(checks::read_project_json(project, "bad.json"));
    auto twice = checks::read_project_json(project, "twice.json");
    ASSERT_TRUE(twice);
    EXPECT_EQ(core::json_to_compact_text(*twice), "{\"a\":1}");
}

}  // namespace
