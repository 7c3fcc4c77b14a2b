/*
 * Checks two pure string functions, with no server involved. parse_url gives either an Endpoint or
 * an error text, and tables of URLs run through it case by case, each failure naming its URL or
 * error. redis_url_of_env takes a whole env file as text and gives the URL, or nullopt when no
 * line sets one.
 */
#include "space/redis/endpoint.h"

#include <gtest/gtest.h>

namespace redis {

TEST(RedisEndpoint, urls_give_host_port_login_and_database) {
    struct Case {
        const char* url;
        const char* address;
        const char* user;
        std::optional<std::string> password;
        int database;
    };
    // A login without a colon is a password, not a user: lonepw@host gives an empty user. Percent
    // codes are decoded after the split, so s%40cret becomes s@cret.
    const Case cases[] = {
        {"redis://", "127.0.0.1:6379", "", std::nullopt, 0},
        {"redis://cache.local", "cache.local:6379", "", std::nullopt, 0},
        {"redis://:s%40cret@127.0.0.1:6380/2", "127.0.0.1:6380", "", "s@cret", 2},
        {"redis://app:pw@[::1]:7000", "[::1]:7000", "app", "pw", 0},
        {"redis://lonepw@host", "host:6379", "", "lonepw", 0},
        {"redis://h:1/3?timeout=1", "h:1", "", std::nullopt, 3},
        // The login ends at the last @: a password may hold one as it is.
        {"redis://:p@ss@cache.local:6380/4", "cache.local:6380", "", "p@ss", 4},
        {"redis://app:a@b@c@h", "h:6379", "app", "a@b@c", 0},
    };
    for (const Case& c : cases) {
        auto endpoint = parse_url(c.url);
        ASSERT_TRUE(endpoint) << c.url << ": " << endpoint.error();
        EXPECT_EQ(endpoint->address(), c.address) << c.url;
        EXPECT_EQ(endpoint->user, c.user) << c.url;
        EXPECT_EQ(endpoint->password, c.password) << c.url;
        EXPECT_EQ(endpoint->database, c.database) << c.url;
    }
}

TEST(RedisEndpoint, bad_urls_are_refused_without_echoing_the_password) {
    // Refused in turn: two other schemes, port 0, a port above 65535, a port with a letter, a
    // broken percent code and a database that is no number.
    const char* cases[] = {"rediss://:topsecret@h:6379", "http://:topsecret@h", "redis://:topsecret@h:0",
                           "redis://:topsecret@h:99999", "redis://:topsecret@h:12x", "redis://:top%zzsecret@h",
                           "redis://:topsecret@h/abc"};
    for (const char* url : cases) {
        auto endpoint = parse_url(url);
        ASSERT_FALSE(endpoint) << url;
        EXPECT_EQ(endpoint.error().find("topsecret"), std::string::npos) << endpoint.error();
    }
}

TEST(RedisEndpoint, the_env_files_last_redis_url_wins) {
    EXPECT_EQ(redis_url_of_env("A=1\nREDIS_URL=redis://a\r\nexport REDIS_URL = \"redis://b:2\"\n"), "redis://b:2");
    // Neither a longer name that begins with REDIS_URL nor a commented line counts.
    EXPECT_EQ(redis_url_of_env("REDIS_URLS=redis://x\n# REDIS_URL=redis://y\n"), std::nullopt);
}

}  // namespace redis
