#include "plat/dirwatch.h"

#include <windows.h>

#include "tests/plat/dirwatch_fixture.h"

TEST_F(DirWatchTest, changes_in_subfolders_are_reported) {
    // Wine's directory-change reads see only the watched folder itself.
    if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
        GTEST_SKIP() << "wine does not report changes below the watched folder";
    std::ofstream(dir_ / "src" / "b.txt") << "y";
    EXPECT_TRUE(reports("src/b.txt")) << "no report of src\\b.txt within 10 s";
    std::filesystem::create_directories(dir_ / "src" / "new");
    std::ofstream(dir_ / "src" / "new" / "c.txt") << "z";
    EXPECT_TRUE(reports("src/new/c.txt"));
}
