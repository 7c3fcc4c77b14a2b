/*
 * Walks one install record through progress, success, removal, a cancel and a failure, checking
 * the toast each step returns. The steps share the record, so their order matters.
 */
#include "space/db/results.h"

#include <gtest/gtest.h>

TEST(DbEditorJob, sets_the_install_state_and_its_toast) {
    using core::Toast;
    using core::ToastLevel;
    db::EditorInstall install;
    EXPECT_EQ(db::apply_editor_job(install, db::EditorProgress{"40%"}), std::nullopt);
    EXPECT_EQ(install.state, db::EditorState::Installing);
    EXPECT_EQ(install.progress, "40%");
    EXPECT_EQ(db::apply_editor_job(install, db::EditorInstalled{"5.2"}),
              (Toast{"The DB editor is installed", "Version 5.2. Open it from the Database row.", ToastLevel::Success}));
    EXPECT_EQ(install.state, db::EditorState::Installed);
    EXPECT_EQ(db::apply_editor_job(install, db::EditorRemoved{}),
              (Toast{"The DB editor is removed", "Install it again from the Database row when you need it.",
                     ToastLevel::Success}));
    // A cancel arrives as a failure with this exact text and earns a toast; another error gives
    // none and is kept in the record instead.
    EXPECT_EQ(db::apply_editor_job(install, db::EditorFailed{"Cancelled."}),
              (Toast{"Install cancelled", "Nothing was left behind.", ToastLevel::Information}));
    EXPECT_EQ(db::apply_editor_job(install, db::EditorFailed{"no network"}), std::nullopt);
    EXPECT_EQ(install.state, db::EditorState::Failed);
    EXPECT_EQ(install.error, "no network");
    // One for each job applied above, including the two that returned no toast.
    EXPECT_EQ(install.changes, 5u);
}
