// What "Add to .env" leaves on disk: who may read the file that holds the
// superuser's URL, and what it refuses to write to.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <string>
#include <string_view>

#include <cstdio>

#include "space/pg/url.h"
#include "tests/app/other_user.h"
#include "tests/app/tempdir.h"

namespace {

namespace fs = std::filesystem;

fs::perms mode_of(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

}  // namespace

TEST(PostgresEnvFile, the_env_that_gets_the_password_is_for_its_owner_only) {
    TempDir fresh;
    const auto made = pg::add_to_env(fresh.text(), "postgresql://postgres:pw@127.0.0.1:5433/app", false);
    ASSERT_TRUE(made.has_value()) << made.error();
    EXPECT_EQ(mode_of(fresh.path / ".env"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(made->made_private) << "a new file was never readable by others";

    // A present .env (copied from .env.example under the usual umask, say)
    // loses every other user's access; one already private is left alone.
    const struct {
        fs::perms before;
        fs::perms after;
        bool narrowed;
    } cases[] = {
        {fs::perms(0644), fs::perms(0600), true},
        {fs::perms(0640), fs::perms(0600), true},
        {fs::perms(0604), fs::perms(0600), true},
        {fs::perms(0755), fs::perms(0700), true},
        {fs::perms(0600), fs::perms(0600), false},
        {fs::perms(0400), fs::perms(0400), false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::ofstream(dir.path / ".env") << "PORT=3000\n";
        fs::permissions(dir.path / ".env", c.before);
        const auto added = pg::add_to_env(dir.text(), "postgresql://x", false);
        ASSERT_TRUE(added.has_value()) << added.error();
        EXPECT_EQ(mode_of(dir.path / ".env"), c.after) << std::oct << int(c.before);
        EXPECT_EQ(added->made_private, c.narrowed) << std::oct << int(c.before);
        EXPECT_EQ(pg::env_value(dir.text(), "DATABASE_URL"), "postgresql://x");
    }

    // A .env that has its URL already is not written, nor its mode touched.
    TempDir set;
    std::ofstream(set.path / ".env") << "DATABASE_URL=postgresql://mine\n";
    fs::permissions(set.path / ".env", fs::perms(0644));
    const auto kept = pg::add_to_env(set.text(), "postgresql://x", false);
    ASSERT_TRUE(kept.has_value());
    EXPECT_FALSE(kept->made_private);
    EXPECT_EQ(mode_of(set.path / ".env"), fs::perms(0644));
}

TEST(PostgresEnvFile, another_local_user_cannot_read_the_password_it_added) {
    auto other = other_local_user();
    if (!other) GTEST_SKIP() << other.error();
    TempDir dir;
    // A project folder others may enter, as a home folder's usually is.
    fs::permissions(dir.path, fs::perms(0755));
    std::ofstream(dir.path / ".env") << "PORT=3000\n";
    fs::permissions(dir.path / ".env", fs::perms(0644));
    const std::string read_it = "cat " + dir.text() + "/.env >/dev/null 2>&1";
    ASSERT_EQ(run_as_other_user(*other, read_it), 0) << "the other user cannot read the .env even before";

    const auto added = pg::add_to_env(dir.text(), "postgresql://postgres:secret@127.0.0.1:5433/app", false);
    ASSERT_TRUE(added.has_value()) << added.error();
    EXPECT_TRUE(added->made_private);
    EXPECT_NE(run_as_other_user(*other, read_it), 0) << "the other user reads the superuser's password";
    EXPECT_EQ(pg::env_value(dir.text(), "DATABASE_URL"), "postgresql://postgres:secret@127.0.0.1:5433/app");
}

TEST(PostgresEnvFile, a_pipe_in_place_of_env_is_refused_without_waiting_on_it) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir.path / ".env").c_str(), 0600), 0);
    const auto added = pg::add_to_env(dir.text(), "postgresql://x", false);
    ASSERT_FALSE(added.has_value());
    EXPECT_TRUE(added.error().starts_with(dir.text() + "/.env: ")) << added.error();
    EXPECT_TRUE(fs::is_fifo(dir.path / ".env"));

    // The same for a line appended to a pipe by name.
    const auto appended = pg::append_line(dir.text() + "/.env", "L");
    ASSERT_FALSE(appended.has_value());
    EXPECT_TRUE(fs::is_fifo(dir.path / ".env"));
}

TEST(PostgresEnvFile, a_link_inside_the_project_stays_a_link_and_its_file_gets_the_line) {
    TempDir dir;
    fs::create_directories(dir.path / "config");
    std::ofstream(dir.path / "config" / "local.env") << "PORT=3000\n";
    fs::permissions(dir.path / "config" / "local.env", fs::perms(0640));
    fs::create_symlink("config/local.env", dir.path / ".env");
    ASSERT_TRUE(pg::add_to_env(dir.text(), "postgresql://x", false).has_value());
    EXPECT_TRUE(fs::is_symlink(dir.path / ".env"));
    std::ifstream in(dir.path / "config" / "local.env");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "PORT=3000\nDATABASE_URL=postgresql://x\n");
    // The file the link leads to holds the password: it is the one made private.
    EXPECT_EQ(mode_of(dir.path / "config" / "local.env"), fs::perms(0600));
}

namespace {

std::string git_output(const TempDir& dir, const std::string& args) {
    const std::string command = "git -C '" + dir.text() + "' " + args + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
        ::pclose(pipe);
    }
    return out;
}

void write_secret(const fs::path& path, std::string_view url) {
    std::ofstream(path) << "DATABASE_URL=" << url << "\n";
    fs::permissions(path, fs::perms(0600));
}

}  // namespace

// A save killed between its write and its rename leaves its temporary where
// the writer made it: a private folder beside .env holding the file under
// .env's own name. Git's ".env" rule keeps it out of a commit of everything,
// and the next write removes it, and one an earlier version left beside .env
// under a name of its own, however fresh: a kill is followed by the next try
// at once.
TEST(PostgresEnvFile, what_a_killed_write_left_is_never_committed_and_goes_at_the_next_write) {
    TempDir dir;
    if (git_output(dir, "init -q && echo inited").empty()) GTEST_SKIP() << "git is not installed";
    const std::string url = "postgresql://postgres:secret@127.0.0.1:5433/app";
    const fs::path killed = dir.path / ".env.tmp-0123456789abcdef";
    fs::create_directory(killed);
    fs::permissions(killed, fs::perms(0700));
    write_secret(killed / ".env", url);
    const fs::path earlier = dir.path / ".env.tmp-fedcba9876543210";
    write_secret(earlier, url);
    std::ofstream(dir.path / ".env.tmp-notes") << "not a save's\n";

    const auto added = pg::add_to_env(dir.text(), url, true);
    ASSERT_TRUE(added.has_value()) << added.error();
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_FALSE(fs::exists(earlier));
    EXPECT_TRUE(fs::exists(dir.path / ".env.tmp-notes")) << "only what a save makes is removed";
    EXPECT_EQ(pg::env_value(dir.text(), "DATABASE_URL"), url);

    // The next kill leaves the same: nothing of it is staged by "git add -A".
    fs::create_directory(killed);
    write_secret(killed / ".env", url);
    git_output(dir, "add -A");
    EXPECT_EQ(git_output(dir, "diff --cached --name-only"), ".env.tmp-notes\n.gitignore\n");
}
