#include "plat/fileio.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct PrivateFileFolder {
    fs::path root = fs::temp_directory_path() / ("tessaloo-fileio-" + std::to_string(::getpid()));
    PrivateFileFolder() {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~PrivateFileFolder() { fs::remove_all(root); }
    fs::path file(const char* name, mode_t mode) const {
        const fs::path path = root / name;
        std::ofstream(path) << "DATABASE_URL=postgresql://postgres:secret@127.0.0.1/app\n";
        ::chmod(path.c_str(), mode);
        return path;
    }
};

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

}  // namespace

TEST(LinuxFileIo, a_file_made_private_keeps_only_its_owners_access) {
    const struct {
        mode_t before, after;
        bool narrowed;
    } cases[] = {
        {0644, 0600, true},   // the usual mode of a new file
        {0640, 0600, true},   // the group alone may read
        {0660, 0600, true},   // the group may write too
        {0604, 0600, true},   // others alone may read
        {0610, 0600, true},   // the group may only run it
        {0755, 0700, true},
        {0600, 0600, false},  // private already: left as it is
        {0400, 0400, false},
        {0700, 0700, false},
    };
    PrivateFileFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.before));
        const fs::path path = folder.file("env", c.before);
        auto narrowed = plat::make_file_private(path);
        ASSERT_TRUE(narrowed) << narrowed.error();
        EXPECT_EQ(*narrowed, c.narrowed);
        EXPECT_EQ(mode_of(path), c.after);
    }
}

TEST(LinuxFileIo, making_a_link_private_narrows_the_file_it_leads_to) {
    PrivateFileFolder folder;
    const fs::path target = folder.file("real.env", 0644);
    fs::create_symlink(target, folder.root / ".env");
    auto narrowed = plat::make_file_private(folder.root / ".env");
    ASSERT_TRUE(narrowed) << narrowed.error();
    EXPECT_TRUE(*narrowed);
    EXPECT_EQ(mode_of(target), 0600u);
}

TEST(LinuxFileIo, a_missing_file_cannot_be_made_private) {
    PrivateFileFolder folder;
    EXPECT_FALSE(plat::make_file_private(folder.root / "absent"));
}
