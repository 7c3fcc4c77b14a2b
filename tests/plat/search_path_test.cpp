#include "plat/search_path.h"

#include <gtest/gtest.h>

namespace {

TEST(SearchPath, EntriesAreTrimmedAndTheFirstFormOfARepeatWins) {
    EXPECT_EQ(plat::merge_search_paths({"A; B", "a;X", "B;;Y"}, ';', true), "A;B;X;Y");
    EXPECT_EQ(plat::merge_search_paths({"/usr/bin:/Bin", "/bin: /usr/bin :", ""}, ':', false), "/usr/bin:/Bin:/bin");
    EXPECT_EQ(plat::merge_search_paths({"", " ; "}, ';', true), "");
}

}  // namespace
