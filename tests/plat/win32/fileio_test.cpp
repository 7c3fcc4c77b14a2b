// Where links and junctions lead, read as Windows stores them.

#include "plat/fileio.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/plat/win32/wine.h"

namespace fs = std::filesystem;

namespace {

class Links : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("tessaloo-readlink-" + std::to_string(std::random_device()()));
        fs::create_directories(root_ / "target");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path root_;
};

// A junction as the system's mklink /J makes one: a mount-point reparse point
// holding the target's NT name and its printed name.
bool make_junction(const fs::path& at, const fs::path& target) {
    if (!CreateDirectoryW(at.c_str(), nullptr)) return false;
    const std::wstring nt = std::wstring(L"\\?") + L"?\\" + target.wstring();
    const std::wstring print = target.wstring();
    const std::size_t names = (nt.size() + 1 + print.size() + 1) * sizeof(wchar_t);
    std::vector<unsigned char> data(8 + 8 + names, 0);
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    const WORD length = static_cast<WORD>(8 + names);
    const WORD fields[4] = {0, static_cast<WORD>(nt.size() * sizeof(wchar_t)),
                            static_cast<WORD>((nt.size() + 1) * sizeof(wchar_t)),
                            static_cast<WORD>(print.size() * sizeof(wchar_t))};
    std::memcpy(data.data(), &tag, 4);
    std::memcpy(data.data() + 4, &length, 2);
    std::memcpy(data.data() + 8, fields, 8);
    std::memcpy(data.data() + 16, nt.c_str(), nt.size() * sizeof(wchar_t));
    std::memcpy(data.data() + 16 + (nt.size() + 1) * sizeof(wchar_t), print.c_str(), print.size() * sizeof(wchar_t));
    HANDLE folder = CreateFileW(at.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return false;
    DWORD got = 0;
    const BOOL set = DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, data.data(), static_cast<DWORD>(data.size()),
                                     nullptr, 0, &got, nullptr);
    CloseHandle(folder);
    return set;
}

}  // namespace

TEST_F(Links, plain_files_folders_and_missing_names_are_no_links) {
    EXPECT_EQ(plat::read_link(root_ / "target"), std::nullopt);
    EXPECT_EQ(plat::read_link(root_ / "missing"), std::nullopt);
    EXPECT_EQ(plat::read_link(root_ / "missing" / "deeper"), std::nullopt);
    EXPECT_TRUE(plat::file_names_fold_case());
}

TEST_F(Links, a_symbolic_link_gives_its_target_absolute_or_relative) {
    const DWORD flags = SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (!CreateSymbolicLinkW((root_ / "absolute").c_str(), (root_ / "target").c_str(), flags) ||
        GetFileAttributesW((root_ / "absolute").c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no symbolic link can be made here (error " << GetLastError()
                     << (running_under_wine() ? ", wine" : "; Windows needs developer mode") << ")";
    ASSERT_TRUE(CreateSymbolicLinkW((root_ / "relative").c_str(), L"..\\elsewhere\\file", SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE));
    auto absolute = plat::read_link(root_ / "absolute");
    ASSERT_TRUE(absolute) << absolute.error();
    ASSERT_TRUE(*absolute);
    EXPECT_EQ(**absolute, root_ / "target");
    auto relative = plat::read_link(root_ / "relative");  // dangling: read all the same
    ASSERT_TRUE(relative) << relative.error();
    ASSERT_TRUE(*relative);
    EXPECT_EQ(**relative, fs::path(L"..\\elsewhere\\file"));
}

TEST_F(Links, a_junction_gives_its_target) {
    if (!make_junction(root_ / "junction", root_ / "target"))
        GTEST_SKIP() << "no junction can be made here (error " << GetLastError() << (running_under_wine() ? ", wine" : "")
                     << ")";
    auto target = plat::read_link(root_ / "junction");
    ASSERT_TRUE(target) << target.error();
    ASSERT_TRUE(*target);
    EXPECT_EQ(**target, root_ / "target");
}
