#include "space/git/run.h"

#include <gtest/gtest.h>

namespace {

TEST(GitMessage, FirstTellingLineWithoutItsPrefixes) {
    struct Case {
        const char* error;
        const char* output;
        const char* message;
    };
    const Case cases[] = {
        {"hint: one\nhint: two\nfatal: not a git repository\n", "", "not a git repository"},
        {"fatal: error: both go\n", "", "both go"},
        {"error: fatal: the second stays\n", "", "fatal: the second stays"},
        {"fatal: fatal: twice\n", "", "twice"},
        {"", "", "git failed"},
        {"  \n\t\n", "CONFLICT (content): in a.txt\n", "CONFLICT (content): in a.txt"},
        {"hint: only hints\n", "", "git failed"},
    };
    for (const Case& c : cases) EXPECT_EQ(git::git_message(c.error, c.output), c.message) << c.error;
}

TEST(GitMessage, NonblankLinesDropTrailingSpaceAndEmptyLines) {
    EXPECT_EQ(git::nonblank_lines("M\ta.txt  \n\n  \nA\tb c.txt\r\n"),
              (std::vector<std::string>{"M\ta.txt", "A\tb c.txt"}));
}

}  // namespace
