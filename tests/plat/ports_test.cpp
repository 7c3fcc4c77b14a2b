// The process tree the listening ports are read for.
#include "plat/ports.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "plat/paths.h"

namespace {

TEST(ProcessTree, the_tree_of_this_program_starts_with_it) {
    const std::uint32_t own = plat::own_process_id();
    const std::vector<std::uint32_t> tree = plat::process_tree(own);
    ASSERT_FALSE(tree.empty());
    EXPECT_EQ(tree.front(), own);
    EXPECT_EQ(std::ranges::count(tree, own), 1);
}

}  // namespace
