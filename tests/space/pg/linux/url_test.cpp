// What "Add to .env" leaves on disk: who may read the file that holds the
// superuser's URL, and what it refuses to write to.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "space/pg/url.h"
#include "tests/app/tempdir.h"

namespace {

namespace fs = std::filesystem;

fs::perms mode_of(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

}  // namespace

TEST(PostgresEnvFile, a_new_env_is_for_its_owner_only_and_a_present_one_keeps_its_mode) {
    TempDir fresh;
    ASSERT_TRUE(pg::add_to_env(fresh.text(), "postgresql://postgres:pw@127.0.0.1:5433/app", false).has_value());
    EXPECT_EQ(mode_of(fresh.path / ".env"), fs::perms::owner_read | fs::perms::owner_write);

    const struct {
        fs::perms before;
    } cases[] = {{fs::perms(0644)}, {fs::perms(0640)}, {fs::perms(0600)}};
    for (const auto& c : cases) {
        TempDir dir;
        std::ofstream(dir.path / ".env") << "PORT=3000\n";
        fs::permissions(dir.path / ".env", c.before);
        ASSERT_TRUE(pg::add_to_env(dir.text(), "postgresql://x", false).has_value());
        EXPECT_EQ(mode_of(dir.path / ".env"), c.before) << int(c.before);
        EXPECT_EQ(pg::env_value(dir.text(), "DATABASE_URL"), "postgresql://x");
    }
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
    EXPECT_EQ(mode_of(dir.path / "config" / "local.env"), fs::perms(0640));
}
