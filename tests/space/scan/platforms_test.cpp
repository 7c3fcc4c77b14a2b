/*
 * Checks that platform choices are written to .tessaloo/project.json without harming what else it
 * holds, and that they read back the same. The choice for the project folder, whose key is empty,
 * goes into "platform", and the others go into the "platforms" object. Each save reads the
 * existing file first, and if that fails it returns an error and leaves the file as it was.
 */
#include "space/scan/platforms.h"

#include <gtest/gtest.h>

#include "tests/space/scan/tree.h"

namespace {

using scan::Platform;
using scan::PlatformChoice;

TEST(SavePlatforms, keeps_the_other_members_in_place) {
    TempDir dir;
    put_file(dir, ".tessaloo/project.json", R"({"name": "shop", "platform": "api", "setup": {"skipped": true}})");
    // The empty key appears twice and the first one counts, so "web" is written and Mobile is
    // dropped.
    ASSERT_TRUE(scan::save_platforms(dir.text(), {{"", Platform::Web}, {"", Platform::Mobile}, {"apps/api", Platform::Api}}));
    const std::string text = file_text(dir, ".tessaloo/project.json");
    // "platform" keeps its second place and only its value changes, while the new "platforms"
    // member goes to the end.
    EXPECT_EQ(text, "{\n  \"name\": \"shop\",\n  \"platform\": \"web\",\n  \"setup\": {\n    \"skipped\": true\n  },\n"
                    "  \"platforms\": {\n    \"apps/api\": \"api\"\n  }\n}\n");
    // The same choices without the duplicate give the same bytes, so saving again changes nothing.
    ASSERT_TRUE(scan::save_platforms(dir.text(), {{"", Platform::Web}, {"apps/api", Platform::Api}}));
    EXPECT_EQ(file_text(dir, ".tessaloo/project.json"), text);
    const auto settings = scan::read_project_settings(dir.text());
    EXPECT_EQ(settings.platforms, (std::vector<PlatformChoice>{{"", Platform::Web}, {"apps/api", Platform::Api}}));
    EXPECT_TRUE(settings.setup_skipped);
}

TEST(SavePlatforms, a_missing_file_starts_empty) {
    TempDir dir;
    ASSERT_TRUE(scan::save_platforms(dir.text(), {}));
    // Both members are written even without choices, null for the project folder and an empty
    // object for the rest. The .tessaloo folder did not exist either.
    EXPECT_EQ(file_text(dir, ".tessaloo/project.json"), "{\n  \"platform\": null,\n  \"platforms\": {}\n}\n");
}

TEST(SavePlatforms, a_file_it_cannot_read_is_never_written) {
    // One row for each way the content can be refused: JSON that is cut off, valid JSON that is no
    // object, and a byte that is not UTF-8. The reason is quoted inside the message.
    const std::pair<std::string, std::string> cases[] = {
        {"{\"name\": \"shop\"", "it is not valid JSON"},
        {"[\"web\"]", "it does not hold a JSON object"},
        {"{\"name\": \"\xff\"}", "it is not UTF-8 text"},
    };
    for (const auto& [text, reason] : cases) {
        TempDir dir;
        put_file(dir, ".tessaloo/project.json", text);
        auto saved = scan::save_platforms(dir.text(), {{"", Platform::Web}});
        ASSERT_FALSE(saved) << text;
        EXPECT_EQ(saved.error(), "project.json could not be read (" + reason + "); the platform choice was not saved");
        EXPECT_EQ(file_text(dir, ".tessaloo/project.json"), text);
    }
}

TEST(SavePlatforms, an_unreadable_file_is_never_written) {
    TempDir dir;
    // A folder where the file should be cannot be read as one.
    put_folder(dir, ".tessaloo/project.json/inside");
    auto saved = scan::save_platforms(dir.text(), {{"", Platform::Web}});
    ASSERT_FALSE(saved);
    // Only the start is compared, since the reason in the brackets differs here from the three
    // fixed ones above.
    EXPECT_TRUE(saved.error().starts_with("project.json could not be read (")) << saved.error();
    EXPECT_TRUE(std::filesystem::is_directory(dir.path / ".tessaloo" / "project.json" / "inside"));
}

TEST(PlatformChoices, a_new_choice_replaces_the_first_for_its_folder_else_is_added) {
    // Only the first "api" entry is replaced, in its place, and the second stays as it is. "Api"
    // differs in case, so it counts as another folder and is added at the end.
    const std::vector<PlatformChoice> start{{"", Platform::Web}, {"api", Platform::Web}, {"api", Platform::Mobile}};
    EXPECT_EQ(scan::with_platform_choice(start, {"api", Platform::Api}),
              (std::vector<PlatformChoice>{{"", Platform::Web}, {"api", Platform::Api}, {"api", Platform::Mobile}}));
    EXPECT_EQ(scan::with_platform_choice(start, {"Api", Platform::Desktop}).back(),
              (PlatformChoice{"Api", Platform::Desktop}));
    EXPECT_EQ(scan::with_platform_choice({}, {"", Platform::Mobile}), (std::vector<PlatformChoice>{{"", Platform::Mobile}}));
}

}  // namespace
