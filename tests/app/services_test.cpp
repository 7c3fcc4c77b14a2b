/*
 * Checks how prompt loading, error notices and link opening report cases that cannot go the normal
 * way, each through the value returned or the toast left in the App.
 */
#include "app/services.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "core/file.h"
#include "tempdir.h"

TEST(PromptFile, a_missing_file_gives_the_default_and_an_empty_one_its_empty_text) {
    TempDir dir;
    auto missing = app::load_prompt_file(dir.text(), "Manager", "manager.md", "You lead.");
    EXPECT_EQ(missing.content, "You lead.");
    EXPECT_FALSE(missing.from_file);
    EXPECT_EQ(missing.label, "Manager");
    // An empty file is a deliberate choice of no text, so it must not fall back to the default as
    // a missing one does.
    ASSERT_TRUE(core::write_file_atomic(dir.file("empty.md"), ""));
    auto empty = app::load_prompt_file(dir.text(), "Manager", "empty.md", "You lead.");
    EXPECT_EQ(empty.content, "");
    EXPECT_TRUE(empty.from_file);
    // The bytes FF FE are not valid UTF-8, so the file counts as unusable and from_file stays
    // false.
    ASSERT_TRUE(core::write_file_atomic(dir.file("bad.md"), "\xFF\xFE"));
    EXPECT_FALSE(app::load_prompt_file(dir.text(), "Manager", "bad.md", "You lead.").from_file);
}

TEST(ErrorNotice, shows_an_error_toast) {
    app::App app;
    app::push_error_notice(app, "The task did not start", "no agent");
    ASSERT_EQ(app.project.toasts.size(), 1u);
    EXPECT_EQ(app.project.toasts[0], (app::ProjectToast{"The task did not start", "no agent", 4}));
}

TEST(OpenLink, a_target_that_is_no_link_says_so) {
    auto problem = app::open_link_with("not a link at all", std::nullopt);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("not one that can be opened"), std::string::npos);
}
