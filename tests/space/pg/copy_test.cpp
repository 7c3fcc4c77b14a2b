#include "space/pg/copy.h"

#include <gtest/gtest.h>

TEST(PostgresCopy, the_dump_url_keeps_sslmode_and_leaves_the_password_out) {
    struct Case {
        std::string_view url;
        std::string_view dumped;
        std::string_view password;
    };
    const Case cases[] = {
        {"postgres://me:pw@localhost:5433/app?schema=public&sslmode=require", "postgres://me@localhost:5433/app?sslmode=require",
         "pw"},
        {"postgres://me:pw@localhost/app?schema=public", "postgres://me@localhost/app", "pw"},
        {"postgresql://me@localhost/app", "postgresql://me@localhost/app", ""},
        {"postgresql://me:p%40ss%2Fw@localhost/app", "postgresql://me@localhost/app", "p@ss/w"},
        {"postgresql://me:bad%zz@h/d?sslmode=a&x=1&sslmode=b", "postgresql://me@h/d?sslmode=a&sslmode=b", "bad%zz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url));
        const pg::DumpTarget target = pg::dump_target(c.url);
        EXPECT_EQ(target.url, c.dumped);
        EXPECT_EQ(target.password, c.password);
    }
}
