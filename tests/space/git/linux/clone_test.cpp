#include "space/git/clone.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "repo_fixture.h"

namespace {

// A bare repository with one commit, reached through an https address that
// the test's git configuration points at it.
constexpr std::string_view kAddress = "https://example.test/team/app.git";

void make_bare_origin(GitSandbox& box) {
    box.make_project();
    box.make_origin();
    box.write("gitconfig", box.read("gitconfig") + "[url \"" + box.path("origin.git") + "\"]\n\tinsteadOf = " +
                               std::string(kAddress) + "\n");
}

git::CloneRequest request_into(const std::string& target) {
    git::CloneRequest request;
    request.address = std::string(kAddress);
    request.target = target;
    request.host = "example.test";
    request.https = true;
    return request;
}

}  // namespace

TEST(CloneRepository, clones_a_local_bare_repository) {
    GitSandbox box;
    make_bare_origin(box);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto result = git::clone_repository(request_into(box.path("copy")), cancel, [](const auto&) { return true; });
    ASSERT_TRUE(std::holds_alternative<git::Cloned>(result));
    EXPECT_EQ(std::get<git::Cloned>(result).target, box.path("copy"));
    EXPECT_EQ(box.read("copy/a.txt"), "one\n");
}

TEST(CloneRepository, refuses_a_folder_that_holds_files_and_leaves_it_alone) {
    GitSandbox box;
    make_bare_origin(box);
    box.write("busy/mine.txt", "keep me\n");
    auto result = git::clone_repository(request_into(box.path("busy")), nullptr, {});
    ASSERT_TRUE(std::holds_alternative<git::CloneFailed>(result));
    EXPECT_NE(std::get<git::CloneFailed>(result).message.find("already holds files"), std::string::npos);
    EXPECT_EQ(box.read("busy/mine.txt"), "keep me\n");
}

TEST(CloneRepository, a_failure_removes_the_folder_it_made_and_says_why) {
    GitSandbox box;
    git::CloneRequest request = request_into(box.path("nothing"));
    request.address = box.path("missing.git");
    request.https = false;
    auto result = git::clone_repository(request, nullptr, {});
    ASSERT_TRUE(std::holds_alternative<git::CloneFailed>(result));
    EXPECT_FALSE(std::get<git::CloneFailed>(result).message.empty());
    EXPECT_FALSE(box.exists("nothing"));
}

TEST(CloneRepository, a_cancelled_clone_empties_the_folder_that_was_there) {
    GitSandbox box;
    std::filesystem::create_directories(box.path("empty"));
    // A git that never finishes on its own: it only prints progress.
    box.write("bin/git", "#!/bin/sh\nmkdir -p \"$5/.git\"\nwhile true; do echo 'Receiving objects:  10% (1/10)' >&2; sleep 0.1; done\n");
    std::filesystem::permissions(box.path("bin/git"), std::filesystem::perms::owner_all);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    std::vector<git::CloneProgress> seen;
    auto result = git::clone_repository(request_into(box.path("empty")), cancel, [&](const git::CloneProgress& p) {
        seen.push_back(p);
        cancel->store(true);
        return true;
    });
    EXPECT_TRUE(std::holds_alternative<git::CloneCancelled>(result));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].percent, 10);
    EXPECT_TRUE(box.exists("empty"));
    EXPECT_TRUE(std::filesystem::is_empty(box.path("empty")));
}

TEST(CloneSignIn, a_kept_sign_in_reads_back_and_a_broken_one_gives_none) {
    GitSandbox box;
    ASSERT_TRUE(git::save_sign_in(box.root(), "host:8443", git::TokenSignIn{"me", "tok\nen"}));
    EXPECT_EQ(git::load_host_sign_in(box.root(), "host:8443"), git::SignIn(git::TokenSignIn{"me", "tok\nen"}));
    ASSERT_TRUE(git::save_sign_in(box.root(), "other", git::KeySignIn{"/home/me/.ssh/id"}));
    EXPECT_EQ(git::load_host_sign_in(box.root(), "other"), git::SignIn(git::KeySignIn{"/home/me/.ssh/id"}));
    EXPECT_EQ(git::load_host_sign_in(box.root(), "never"), std::nullopt);
    box.write("git-sign-in/bad.sealed", "not sealed at all");
    EXPECT_EQ(git::load_host_sign_in(box.root(), "bad"), std::nullopt);
}
