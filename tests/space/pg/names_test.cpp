#include "space/pg/names.h"

#include <gtest/gtest.h>

TEST(PostgresNames, a_database_is_named_after_the_project_folder) {
    struct Case {
        std::string_view folder;
        std::uint32_t number;
        std::string_view database;
    };
    const std::string long_name(70, 'x');
    const Case cases[] = {
        {"/work/Shop", 0, "shop"},
        {"/work/Shop", 1, "shop_2"},
        {"/work/2048 Game!", 0, "db_2048_game"},
        {"/work/___", 0, "app"},
        {"/work/My--Big  App/", 0, "my_big_app"},
        {"/work/\xc3\x84\xc3\x96", 0, "app"},
        {"C:\\Work\\Web-Site", 0, "web_site"},
        {"", 0, "app"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder));
        const std::string name = pg::database_name(c.folder, c.number);
        EXPECT_EQ(name, c.database);
        EXPECT_TRUE(pg::valid_database_name(name));
    }
    // 70 characters: 63 kept, and 58 of them before a further row's number.
    EXPECT_EQ(pg::database_name("/w/" + long_name, 0), std::string(63, 'x'));
    EXPECT_EQ(pg::database_name("/w/" + long_name, 9), std::string(58, 'x') + "_10");
}

TEST(PostgresNames, hostile_values_of_processes_json_are_refused) {
    constexpr std::string_view words = "processes.json names an invalid Postgres version or database: ";
    struct Case {
        std::string_view version;
        std::string_view database;
        std::string_view refused;  // empty: accepted
    };
    const Case cases[] = {
        {"17.12", "shop", ""},
        {"16", "db_2048_game", ""},
        {"", "", ""},  // a row that is not installed yet
        {"../../x", "shop", "../../x"},
        {"16; rm", "shop", "16; rm"},
        {"17.12.1", "shop", "17.12.1"},
        {".5", "shop", ".5"},
        {"17.", "shop", "17."},
        {"-17", "shop", "-17"},
        {"17.12", "a\"; DROP DATABASE x;--", "a\"; DROP DATABASE x;--"},
        {"17.12", "Shop", "Shop"},
        {"17.12", "9lives", "9lives"},
        {"17.12", std::string_view("shop\0x", 6), std::string_view("shop\0x", 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " / " + std::string(c.database));
        const auto checked = pg::check_stored_row(c.version, c.database);
        if (c.refused.empty()) {
            EXPECT_TRUE(checked.has_value()) << checked.error();
        } else {
            ASSERT_FALSE(checked.has_value());
            EXPECT_EQ(checked.error(), std::string(words) + std::string(c.refused));
        }
    }
    EXPECT_FALSE(pg::valid_database_name(std::string(64, 'a')));
    EXPECT_TRUE(pg::valid_database_name(std::string(63, 'a')));
}

TEST(PostgresNames, the_major_is_the_number_before_the_first_dot) {
    EXPECT_EQ(pg::major_of("17.12"), 17u);
    EXPECT_EQ(pg::major_of("16"), 16u);
    EXPECT_EQ(pg::major_of(""), std::nullopt);
    EXPECT_EQ(pg::major_of("x.1"), std::nullopt);
    EXPECT_EQ(pg::major_of("99999999999.1"), std::nullopt);
}
