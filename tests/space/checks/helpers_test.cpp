// The bench's small routines: badges, route words and item routes, groups,
// env file names, the bench's JSON files, routes under a folder.
#include "space/checks/helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Runs the small routines of the bench over tables of inputs and expected answers, near misses
// included. The tests share no state and can run in any order.
TEST(BenchHelpers, methods_give_their_badge_and_index) {
    struct Case {
        std::string_view method;
        std::uint8_t tone;
        std::size_t index;
    };
    // Methods match in capitals only: "get" gets tone 0 like an unknown method. Unknown methods
    // also share index 0 with GET, so the index alone does not prove that a method is GET.
    const Case cases[] = {{"GET", 1, 0}, {"HEAD", 1, 5}, {"POST", 2, 1}, {"PUT", 3, 2}, {"PATCH", 3, 3},
                          {"DELETE", 4, 4}, {"OPTIONS", 0, 6}, {"get", 0, 0}, {"ANY", 0, 0}, {"TRACE", 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(checks::method_class(c.method), c.tone) << c.method;
        EXPECT_EQ(checks::method_index(c.method), c.index) << c.method;
    }
}

TEST(BenchHelpers, route_words_match_whole_segments) {
    // Letter case is ignored, but a word must fill its whole segment: "signing" and "login.json"
    // do not match.
    EXPECT_TRUE(checks::path_has_word("/api/Auth/Login", checks::kSignInWords));
    EXPECT_TRUE(checks::path_has_word("/v1/sign-in", checks::kSignInWords));
    EXPECT_FALSE(checks::path_has_word("/v1/signing", checks::kSignInWords));
    EXPECT_FALSE(checks::path_has_word("/api/login.json", checks::kSignInWords));
    EXPECT_FALSE(checks::path_has_word("/api/login.json", checks::kSignUpWords));
    EXPECT_TRUE(checks::path_has_word("/users/SignUp", checks::kSignUpWords));
}

TEST(BenchHelpers, parameter_segments_in_each_routers_form) {
    for (const char* segment : {"{id}", "[id]", "[...slug]", ":id", "*rest", "<int:id>"})
        EXPECT_TRUE(checks::is_path_parameter(segment)) << segment;
    EXPECT_FALSE(checks::is_path_parameter("id"));
    // An empty segment has no first character to look at and must simply answer false.
    EXPECT_FALSE(checks::is_path_parameter(""));
}

TEST(BenchHelpers, env_files_are_plain_files_with_env_names) {
    struct Case {
        plat::FolderEntry entry;
        bool env;
    };
    // The name needs ".env" alone or followed by a dot, so ".env." passes and ".envrc" does not;
    // the example and sample names are refused. The last three have passing names and are refused
    // for their flags alone.
    const Case cases[] = {
        {{".env"}, true},          {{".env.local"}, true},         {{".env.production"}, true}, {{".env."}, true},
        {{".env.example"}, false}, {{".env.sample"}, false},       {{".envrc"}, false},         {{"env"}, false},
        {{".env.d", true}, false}, {{".env.x", false, true}, false}, {{".env.y", false, false, false, false}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(checks::is_env_file(c.entry).has_value(), c.env) << c.entry.name;
}

TEST(BenchHelpers, chunked_is_found_in_any_case) {
    // The value is a list, so the word must be found after another coding as well as in any letter
    // case.
    EXPECT_TRUE(checks::is_chunked("gzip, Chunked"));
    EXPECT_FALSE(checks::is_chunked("gzip"));
}

}  // namespace
