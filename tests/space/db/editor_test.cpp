#include "space/db/editor.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/path.h"
#include "tests/core/temp_folder.h"

TEST(DbEditorSource, is_published_only_on_a_real_host_with_a_whole_digest) {
    const std::string digest(64, 'a');
    struct Case {
        std::string address;
        std::string sha256;
        bool published;
    };
    const Case cases[] = {
        {"https://dl.example.com/db/{version}/tessaloo-db.exe", digest, true},
        {"https://dl.example.com:8443/db/x", std::string(64, 'F'), true},
        {"http://127.0.0.1:5501/p/db/x", digest, true},
        {"https://x.invalid/db/x", digest, false},
        {"https://x.invalid:8080/db/x", digest, false},
        {"https://X.INVALID./db/x", digest, false},
        {"https://user:pw@x.invalid/db/x", digest, false},
        {"https://invalid/db/x", digest, false},
        {"https://[::1]:8080/db/x", digest, true},
        {"https://x.invalid.example.com/db/x", digest, true},
        {"https://dl.example.com/db/x", "", false},
        {"https://dl.example.com/db/x", std::string(63, 'a'), false},
        {"https://dl.example.com/db/x", std::string(63, 'a') + "g", false},
        {"no scheme at all", digest, false},
        {"https:///db/x", digest, false},
    };
    for (const Case& c : cases) EXPECT_EQ(db::is_published(c.address, c.sha256), c.published) << c.address;
    EXPECT_FALSE(db::is_published(db::built_in_editor_source().address, db::built_in_editor_source().sha256))
        << "nothing is hosted yet";
}

TEST(DbEditorSource, every_version_marker_is_replaced) {
    EXPECT_EQ(db::editor_address("https://h/db/{version}/x-{version}.exe"), "https://h/db/0.1.1/x-0.1.1.exe");
    EXPECT_EQ(db::editor_address("https://h/db/x.exe"), "https://h/db/x.exe");
    EXPECT_EQ(db::editor_address("{version}{version}"), "0.1.10.1.1");
}

TEST(DbEditorInstall, an_unpublished_source_touches_no_file) {
    const auto local = make_unique_temp_folder("tessaloo-db-editor");
    std::atomic<bool> cancel{false};
    std::vector<db::EditorJobOutcome> reports;
    db::install_db_editor(core::path_to_utf8(local), {"https://x.invalid/db/{version}/p", std::string(64, 'a')}, cancel,
                          [&](db::EditorJobOutcome o) { reports.push_back(std::move(o)); });
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<db::EditorFailed>(reports[0]));
    EXPECT_EQ(std::get<db::EditorFailed>(reports[0]).error, db::not_hosted_text);
    EXPECT_TRUE(std::filesystem::is_empty(local));
    std::filesystem::remove_all(local);
}

TEST(DbEditorInstall, removing_a_missing_folder_succeeds) {
    const auto local = make_unique_temp_folder("tessaloo-db-editor");
    EXPECT_TRUE(db::remove_db_editor(core::path_to_utf8(local / "nowhere")));
    std::filesystem::create_directories(local / "db" / "0.1.1");
    EXPECT_TRUE(db::remove_db_editor(core::path_to_utf8(local)));
    EXPECT_FALSE(std::filesystem::exists(local / "db"));
    std::filesystem::remove_all(local);
}
