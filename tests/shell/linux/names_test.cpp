// Program lookup by Linux's rules: PATH split at ':', a bare name found
// only on PATH and only with an execute bit.

#include "shell/names.h"

#include <sys/stat.h>

#include "tests/shell/shell_runner.h"

namespace shell {
namespace {

using shell_test::ShellFolder;
using shell_test::write_all;

using Lookup = ShellFolder;

std::string make_program(const shell_test::fs::path& path, bool runnable = true) {
    write_all(path, "#!/bin/sh\n");
    ::chmod(path.c_str(), runnable ? 0755 : 0644);
    return core::path_to_utf8(shell_test::fs::absolute(path).lexically_normal());
}

TEST_F(Lookup, finds_runnable_files_on_the_search_path_in_order) {
    std::string first = make_program(root_ / "one/tool");
    make_program(root_ / "two/tool");
    make_program(root_ / "two/other");
    make_program(root_ / "one/plain", false);
    std::string path = core::path_to_utf8(root_ / "one") + "::" + core::path_to_utf8(root_ / "two");
    EXPECT_EQ(find_program("tool", path), first);
    EXPECT_EQ(find_program("other", path), core::path_to_utf8(root_ / "two/other"));
    EXPECT_FALSE(find_program("plain", path));
    EXPECT_FALSE(find_program("one", path));  // a folder is never a program
}

TEST_F(Lookup, bare_names_skip_the_current_folder_but_paths_do_not) {
    std::string here = make_program("local");
    std::string path = core::path_to_utf8(root_ / "empty");
    auto missing = find_program("local", path);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().not_found);
    EXPECT_EQ(missing.error().message, "command not found: local");
    EXPECT_EQ(find_program("./local", path), here);
    EXPECT_EQ(find_program("../work/local", path), here);
    // Without any search path only the current folder is left.
    EXPECT_EQ(find_program("local", std::nullopt), here);
}

TEST(SearchPath, splits_at_colons_and_drops_empty_entries) {
    EXPECT_EQ(split_search_path("/a::/b:"), (std::vector<std::string>{"/a", "/b"}));
    EXPECT_EQ(split_search_path(""), std::vector<std::string>{});
}

}  // namespace
}  // namespace shell
