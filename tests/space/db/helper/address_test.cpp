#include "space/db/helper/address.h"

#include <gtest/gtest.h>

namespace {

using dbhelper::PgAddress;
using dbhelper::SslMode;

TEST(Address, takes_postgres_addresses_apart) {
    struct Case {
        const char* url;
        PgAddress expected;
    };
    const std::vector<Case> cases = {
        {"postgres://ann@db.example/shop", {"ann", "", "db.example", 5432, "shop", SslMode::Prefer, ""}},
        {"postgresql://ann:p%40ss%3Aw%2Frd@127.0.0.1:6543/my%20db?sslmode=require",
         {"ann", "p@ss:w/rd", "127.0.0.1", 6543, "my db", SslMode::Require, ""}},
        {"POSTGRES://bob:x@[::1]:5433", {"bob", "x", "::1", 5433, "bob", SslMode::Prefer, ""}},
        {"postgres://a:b@c@host/d", {"a", "b@c", "host", 5432, "d", SslMode::Prefer, ""}},
        {"postgres://u@h/d?sslmode=verify-full&sslrootcert=%2Fca.pem&application_name=x",
         {"u", "", "h", 5432, "d", SslMode::VerifyFull, "/ca.pem"}},
        {"postgres:///d?user=u&password=p&sslmode=disable", {"u", "p", "localhost", 5432, "d", SslMode::Disable, ""}},
    };
    for (const Case& c : cases) {
        const auto parsed = dbhelper::parse_address(c.url);
        ASSERT_TRUE(parsed.has_value()) << c.url << ": " << parsed.error();
        EXPECT_EQ(*parsed, c.expected) << c.url;
    }
}

TEST(Address, refusals_say_why) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"mysql://u@h/d", "Only PostgreSQL addresses can be opened."},
        {"sqlite:///tmp/x.db", "Only PostgreSQL addresses can be opened."},
        {"postgres:/u@h/d", "Only PostgreSQL addresses can be opened."},
        {"postgres://u@h:0/d", "The address is not valid: its port is not a number from 1 to 65535."},
        {"postgres://u@h:70000/d", "The address is not valid: its port is not a number from 1 to 65535."},
        {"postgres://u@h:54x/d", "The address is not valid: its port is not a number from 1 to 65535."},
        {"postgres://u:%zz@h/d", "The address is not valid: its password has a broken %-escape."},
        {"postgres://u@h/d?sslmode=always",
         "The address is not valid: sslmode \"always\" is not one of disable, allow, prefer, require, verify-ca, "
         "verify-full."},
        {"postgres://h/d", "The address is not valid: it names no user (postgres://user@host/database)."},
        {"postgres://u@a,b/d", "The address is not valid: it names more than one host."},
    };
    for (const auto& [url, message] : cases) {
        const auto parsed = dbhelper::parse_address(url);
        ASSERT_FALSE(parsed.has_value()) << url;
        EXPECT_EQ(parsed.error(), message) << url;
    }
}

}  // namespace
