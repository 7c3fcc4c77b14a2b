// Clones started from the start page, with the real git.
#include "app/hosts/views.h"
#include "app/sinks.h"

#include <gtest/gtest.h>

#include <thread>

#include "../../space/git/linux/repo_fixture.h"
#include "app/app.h"
#include "tests/app/linux/start_window.h"
#include "app/panes/paneedit.h"
#include "app/dispatch.h"
#include "space/views/start.h"

namespace {

// No server is contacted at this address. The tests make git swap it for a local folder through an
// insteadOf entry, so the app still sees and shows an ordinary https address.
constexpr std::string_view kAddress = "https://example.test/team/app.git";

using Window = test::StartWindow;

// The https address reaches a local bare repository with one commit.
void point_address_at_origin(GitSandbox& box) {
    box.make_project();
    box.make_origin();
    // The entry is added to the text read back from the file, so the settings already in it stay
    // in force.
    box.write("gitconfig", box.read("gitconfig") + "[url \"" + box.path("origin.git") + "\"]\n\tinsteadOf = " +
                               std::string(kAddress) + "\n");
}

}  // namespace

TEST(StartPageClone, a_clone_of_a_bare_repository_opens_as_the_project) {
    GitSandbox box;
    point_address_at_origin(box);
    Window w(box.path("settings"));
    // The last value is the optional sign-in; this clone goes without one.
    w.clone(git::clone_action::Start{std::string(kAddress), box.path("copy"), std::nullopt});
    // The flag exists as soon as the request is applied, before any report arrives.
    ASSERT_TRUE(w.app.git.start.clone_cancel);
    // The start page's status line says what runs until it has ended.
    auto status = views::start_status(w.app.ui.overlay.space.start);
    ASSERT_TRUE(status);
    // Nothing has been drained yet, so the label still names the first stage even if git is
    // already further along.
    EXPECT_EQ(status->label, std::string("Cloning ") + std::string(kAddress) + ": Starting");
    ASSERT_TRUE(w.drain_until([&] { return w.app.project.open.has_value(); }));
    EXPECT_FALSE(views::start_status(w.app.ui.overlay.space.start));
    EXPECT_FALSE(w.app.ui.overlay.space.start.refused);
    EXPECT_EQ(w.app.project.open->folder, box.path("copy"));
    // The content comes from the commit in the bare repository, which shows that the address was
    // redirected and the files were checked out.
    EXPECT_EQ(box.read("copy/a.txt"), "one\n");
    // The flag is dropped at the end while the result stays, so a set flag means that a clone is
    // running.
    EXPECT_FALSE(w.app.git.start.clone_cancel);
    ASSERT_TRUE(w.app.git.start.clone_result);
    EXPECT_TRUE(std::holds_alternative<git::Cloned>(*w.app.git.start.clone_result));
}

TEST(StartPageClone, a_form_click_reaches_the_clone_handler_as_one_request_with_what_was_typed) {
    GitSandbox box;
    point_address_at_origin(box);
    Window w(box.path("settings"));
    // The sink the App hands the clone form in the start page's slot.
    app::raise_into<git::CloneAction>(w.app)(
        git::clone_action::Start{std::string(kAddress), box.path("copy"), git::SignIn(git::TokenSignIn{"", "tok"})});
    // Raising the action only queued it. This call applies the queue and empties it, and the job
    // number 1 below shows that exactly one clone came of it.
    app::dispatch_view_actions(w.app);
    EXPECT_TRUE(w.app.ui.actions.empty());
    EXPECT_EQ(w.app.git.start.clone_job, 1u);
    ASSERT_TRUE(w.drain_until([&] { return w.app.project.open.has_value(); }));
    EXPECT_EQ(w.app.project.open->folder, box.path("copy"));
    // The sign-in typed in the form is kept for the host once the clone worked.
    EXPECT_EQ(git::load_sign_in(box.path("settings"), "example.test"), git::SignIn(git::TokenSignIn{"", "tok"}));
}

TEST(StartPageClone, a_second_clone_cancels_the_first) {
    GitSandbox box;
    // A git that only reports progress until it is stopped.
    box.write("bin/git", "#!/bin/sh\nwhile true; do echo 'Receiving objects:  10% (1/10)' >&2; sleep 0.1; done\n");
    // A newly written file has no execute permission, and without it the script could not be run
    // as git.
    std::filesystem::permissions(box.path("bin/git"), std::filesystem::perms::owner_all);
    Window w(box.path("settings"));
    w.clone(git::clone_action::Start{std::string(kAddress), box.path("one"), std::nullopt});
    // Held here because the second clone replaces the flag in the app, and the old one could no
    // longer be checked.
    git::CancelFlag first = w.app.git.start.clone_cancel;
    ASSERT_TRUE(first);
    w.clone(git::clone_action::Start{std::string(kAddress), box.path("two"), std::nullopt});
    // The first clone is told to stop and the second has a flag of its own that is still down, so
    // stopping one does not stop the other.
    EXPECT_TRUE(first->load());
    ASSERT_TRUE(w.app.git.start.clone_cancel);
    EXPECT_FALSE(w.app.git.start.clone_cancel->load());
    // The script repeats the same line for ever, so the progress settles at 10 percent and cannot
    // run past the value waited for.
    EXPECT_TRUE(w.drain_until([&] { return w.app.git.start.clone_progress && w.app.git.start.clone_progress->percent == 10; }));
    auto status = views::start_status(w.app.ui.overlay.space.start);
    ASSERT_TRUE(status);
    // The stage is the part of git's progress line before the colon, and its 10% becomes the
    // fraction 0.1.
    EXPECT_EQ(status->label, std::string("Cloning ") + std::string(kAddress) + ": Receiving objects");
    EXPECT_TRUE(status->known);
    EXPECT_FLOAT_EQ(status->fraction, 0.1f);
    // The status line's Cancel stops it.
    w.clone(git::clone_action::Cancel{});
    // A cancel also ends in a result, which arrives through the channel like the others, so the
    // test has to drain for it.
    ASSERT_TRUE(w.drain_until([&] { return w.app.git.start.clone_result.has_value(); }));
    EXPECT_TRUE(std::holds_alternative<git::CloneCancelled>(*w.app.git.start.clone_result));
    EXPECT_TRUE(w.app.project.toasts.empty());
    EXPECT_FALSE(box.exists("one"));
    EXPECT_FALSE(box.exists("two"));
    EXPECT_FALSE(views::start_status(w.app.ui.overlay.space.start));
    EXPECT_FALSE(w.app.ui.overlay.space.start.refused);  // a cancel is no failure
}

TEST(StartPageClone, a_failed_clone_says_why_on_the_page_and_in_a_toast) {
    GitSandbox box;
    box.make_project();
    box.make_origin();
    const std::string config = box.read("gitconfig");
    // Writes from the text saved in config, not from the current file, so each call replaces the
    // previous redirect. Two entries for the same address would leave it unclear where git goes.
    const auto lead_to = [&](const std::string& folder) {
        box.write("gitconfig", config + "[url \"" + box.path(folder) + "\"]\n\tinsteadOf = " + std::string(kAddress) + "\n");
    };
    // The address leads to a folder that holds no repository.
    lead_to("nothing-here.git");
    Window w(box.path("settings"));
    w.clone(git::clone_action::Start{std::string(kAddress), box.path("copy"), std::nullopt});
    ASSERT_TRUE(w.drain_until([&] { return w.app.git.start.clone_result.has_value(); }));
    ASSERT_TRUE(std::holds_alternative<git::CloneFailed>(*w.app.git.start.clone_result));
    // The wording is git's own, so the test asks only that there is some and reuses it in the
    // expected page text.
    const std::string message = std::get<git::CloneFailed>(*w.app.git.start.clone_result).message;
    EXPECT_FALSE(message.empty());
    EXPECT_FALSE(views::start_status(w.app.ui.overlay.space.start));
    ASSERT_TRUE(w.app.ui.overlay.space.start.refused);
    EXPECT_EQ(*w.app.ui.overlay.space.start.refused, "The clone failed: " + message);
    ASSERT_EQ(w.app.project.toasts.size(), 1u);
    EXPECT_EQ(w.app.project.toasts[0].title, "The clone failed");
    EXPECT_FALSE(w.app.project.open);
    // The failed clone leaves no folder behind, which lets the next clone use the same target.
    EXPECT_FALSE(box.exists("copy"));

    // The next clone starts with the page's message gone.
    lead_to("origin.git");
    w.clone(git::clone_action::Start{std::string(kAddress), box.path("copy"), std::nullopt});
    // Checked before draining, so it is the start of the clone that clears the message, not its
    // success.
    EXPECT_FALSE(w.app.ui.overlay.space.start.refused);
    ASSERT_TRUE(w.drain_until([&] { return w.app.project.open.has_value(); }));
}
