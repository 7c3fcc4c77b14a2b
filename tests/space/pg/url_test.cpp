#include "space/pg/url.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/app/tempdir.h"

namespace {

std::string read_all(const std::string& path) {
    std::ifstream in(core::path_from_utf8(path), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write(const std::string& path, std::string_view text) {
    std::ofstream(core::path_from_utf8(path), std::ios::binary) << text;
}

}  // namespace

TEST(PostgresUrl, urls_parse_into_their_five_parts) {
    using pg::PgUrl;
    const std::pair<std::string_view, std::optional<PgUrl>> cases[] = {
        {"postgres://ann:s3cret@10.0.0.5:6543/shop?sslmode=require", PgUrl{"ann", "s3cret", "10.0.0.5", "shop", 6543}},
        {"  postgresql://ann@db/shop#x ", PgUrl{"ann", "", "db", "shop", 5432}},
        {"postgresql://db", PgUrl{"", "", "db", "", 5432}},
        {"postgresql://u:p@w@h:1/d", PgUrl{"u", "p@w", "h", "d", 1}},
        {"postgresql://[::1]:5433/d", PgUrl{"", "", "[::1]", "d", 5433}},
        {"postgresql://::1/d", PgUrl{"", "", "::1", "d", 5432}},
        {"postgresql://h:65535/d", PgUrl{"", "", "h", "d", 65535}},
        {"postgresql://h:70000/d", std::nullopt},
        {"postgresql://h:99999999999999999999/d", std::nullopt},
        {"mysql://h/d", std::nullopt},
        {"POSTGRES://h/d", std::nullopt},
    };
    for (const auto& [text, url] : cases) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(pg::parse_pg_url(text), url);
    }
}

TEST(PostgresUrl, the_password_is_masked_where_it_stands) {
    const std::string bullets = "\u2022\u2022\u2022\u2022\u2022\u2022";
    EXPECT_EQ(pg::mask_password("postgresql://postgres:abc@127.0.0.1:5432/abc"),
              "postgresql://postgres:" + bullets + "@127.0.0.1:5432/abc");
    // The same text earlier in the URL is left alone.
    EXPECT_EQ(pg::mask_password("postgresql://pw:pw@h/d"), "postgresql://pw:" + bullets + "@h/d");
    EXPECT_EQ(pg::mask_password("postgresql://ann@h/d"), "postgresql://ann@h/d");
    EXPECT_EQ(pg::mask_password("not a url"), "not a url");
    EXPECT_EQ(pg::connection_url("Ab1", 5433, "shop"), "postgresql://postgres:Ab1@127.0.0.1:5433/shop");
}

TEST(PostgresUrl, env_lines_give_their_bare_value) {
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"export DATABASE_URL = 'postgres://a' # mine\n", "postgres://a"},
        {"DATABASE_URL=\"postgres://b\"\r\n", "postgres://b"},
        {"OTHER=1\nDATABASE_URL=first\nDATABASE_URL=second\n", "first"},
        {"#DATABASE_URL=commented\n", std::nullopt},
        {"database_url=lower\n", std::nullopt},
        {"DATABASE_URL\n", std::nullopt},
        {"DATABASE_URL=\n", ""},
        {"DATABASE_URL=a#b\n", "a#b"},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(pg::env_value_in(text, "DATABASE_URL"), value);
    }
}

TEST(PostgresUrl, a_line_is_appended_after_a_line_feed_of_its_own) {
    TempDir dir;
    const struct {
        std::optional<std::string_view> before;
        std::string_view after;
    } cases[] = {
        {std::nullopt, "L\n"},
        {"", "L\n"},
        {"a", "a\nL\n"},
        {"a\n", "a\nL\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string file = dir.file("f" + std::to_string(n++));
        if (c.before) write(file, *c.before);
        ASSERT_TRUE(pg::append_line(file, "L").has_value());
        EXPECT_EQ(read_all(file), c.after);
    }
    const auto failed = pg::append_line(dir.file("no-such-folder/f"), "L");
    ASSERT_FALSE(failed.has_value());
    EXPECT_TRUE(failed.error().starts_with(dir.file("no-such-folder/f") + ": ")) << failed.error();
}

TEST(PostgresUrl, add_to_env_writes_once_and_gitignore_when_asked) {
    TempDir dir;
    write(dir.file(".env"), "PORT=3000");
    write(dir.file(".gitignore"), "node_modules/\n");
    const auto added = pg::add_to_env(dir.text(), "postgresql://x", true);
    ASSERT_TRUE(added.has_value()) << added.error();
    EXPECT_EQ(read_all(dir.file(".env")), "PORT=3000\nDATABASE_URL=postgresql://x\n");
    EXPECT_EQ(read_all(dir.file(".gitignore")), "node_modules/\n.env\n");
    // A .env that has one already is left as it is.
    ASSERT_TRUE(pg::add_to_env(dir.text(), "postgresql://y", true).has_value());
    EXPECT_EQ(read_all(dir.file(".env")), "PORT=3000\nDATABASE_URL=postgresql://x\n");
    EXPECT_EQ(read_all(dir.file(".gitignore")), "node_modules/\n.env\n");
    EXPECT_EQ(pg::env_value(dir.text(), "DATABASE_URL"), "postgresql://x");

    // Asked again once the URL is gone from .env, .gitignore keeps its one line.
    write(dir.file(".env"), "PORT=3000\n");
    ASSERT_TRUE(pg::add_to_env(dir.text(), "postgresql://y", true).has_value());
    EXPECT_EQ(read_all(dir.file(".gitignore")), "node_modules/\n.env\n");
    EXPECT_EQ(pg::env_value(dir.text(), "DATABASE_URL"), "postgresql://y");

    // A line that is .env between spaces counts too.
    TempDir spaced;
    write(spaced.file(".gitignore"), "dist\n  .env \r\nlogs");
    ASSERT_TRUE(pg::add_to_env(spaced.text(), "postgresql://w", true).has_value());
    EXPECT_EQ(read_all(spaced.file(".gitignore")), "dist\n  .env \r\nlogs");

    TempDir fresh;
    ASSERT_TRUE(pg::add_to_env(fresh.text(), "postgresql://z", false).has_value());
    EXPECT_EQ(read_all(fresh.file(".env")), "DATABASE_URL=postgresql://z\n");
    EXPECT_FALSE(std::filesystem::exists(fresh.path / ".gitignore"));
}

TEST(PostgresUrl, a_password_that_cannot_be_unsealed_reads_as_none) {
    TempDir dir;
    EXPECT_EQ(pg::read_pg_password(dir.text()), std::nullopt);
    write(dir.file("password"), "not sealed at all");
    EXPECT_EQ(pg::read_pg_password(dir.text()), std::nullopt);
}
