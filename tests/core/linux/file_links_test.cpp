// Links planted where the program keeps its own files, and the modes of the
// files and folders it makes: saves must never write outside the project or
// the settings folder, nor leave a file another user can read.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/config.h"
#include "core/file.h"
#include "core/path.h"
#include "plat/fileio.h"

namespace fs = std::filesystem;

namespace {

class Folders : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("tessaloo-links-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(project() / ".tessaloo");
        fs::create_directories(settings());
        fs::create_directories(outside());
        put(outside() / "bashrc", "user's own file");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path project() const { return root_ / "project"; }
    fs::path settings() const { return root_ / "settings"; }
    fs::path outside() const { return root_ / "home"; }
    static void put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    static std::string get(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static unsigned mode_of(const fs::path& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0xFFFFu;
    }

    fs::path root_;
};

struct PlantedLink {
    const char* name;
    std::function<void(const fs::path& project, const fs::path& outside)> plant;
    bool saved;  // whether the save goes through (replacing a link at the target)
};

TEST_F(Folders, no_planted_link_makes_a_project_save_write_outside) {
    const PlantedLink cases[] = {
        {"the old fixed temporary name",
         [](const fs::path& p, const fs::path& o) { fs::create_symlink(o / "bashrc", p / ".tessaloo" / "workspace.json.tmp"); },
         true},
        {"the target itself",
         [](const fs::path& p, const fs::path& o) { fs::create_symlink(o / "bashrc", p / ".tessaloo" / "workspace.json"); },
         true},
        {"a relative link out of the project",
         [](const fs::path& p, const fs::path&) { fs::create_symlink("../../home/bashrc", p / ".tessaloo" / "workspace.json"); },
         true},
        {"a link to a file inside the project",
         [](const fs::path& p, const fs::path&) {
             put(p / "notes.txt", "inside");
             fs::create_symlink("../notes.txt", p / ".tessaloo" / "workspace.json");
         },
         true},
        {"the project folder of the program",
         [](const fs::path& p, const fs::path& o) {
             fs::remove(p / ".tessaloo");
             fs::create_symlink(o, p / ".tessaloo");
             put(o / "workspace.json", "user's own file");
         },
         false},
        {"a folder inside it",
         [](const fs::path& p, const fs::path& o) { fs::create_symlink(o, p / ".tessaloo" / "roles"); },
         false},
    };
    for (const PlantedLink& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.plant(project(), outside());
        const bool in_roles = std::string(c.name) == "a folder inside it";
        fs::path target = project() / ".tessaloo" / (in_roles ? "roles/workspace.json" : "workspace.json");
        auto saved = core::write_file_atomic(core::path_to_utf8(target), "{}\n");
        EXPECT_EQ(saved.has_value(), c.saved) << (saved ? "" : saved.error());
        if (!saved) {
            EXPECT_NE(saved.error().find("is a link"), std::string::npos) << saved.error();
        }
        for (const auto& entry : fs::directory_iterator(outside()))
            EXPECT_EQ(get(entry.path()), "user's own file") << entry.path();
        if (fs::exists(project() / "notes.txt")) {
            EXPECT_EQ(get(project() / "notes.txt"), "inside");
        }
        if (c.saved) {
            EXPECT_FALSE(fs::is_symlink(target));
            EXPECT_EQ(get(target), "{}\n");
        }
    }
}

TEST_F(Folders, a_settings_file_link_is_followed_only_inside_the_settings_folder) {
    struct Case {
        const char* name;
        fs::path link_to;  // relative to the settings folder unless absolute
        bool written_through;
    };
    const Case cases[] = {
        {"a file inside", "kept/recent.json", true},
        {"a file outside", "", false},
        {"a relative way out", "../home/bashrc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        fs::create_directories(settings() / "kept");
        put(settings() / "kept" / "recent.json", "old");
        fs::path link = settings() / "recent.json";
        fs::create_symlink(c.link_to.empty() ? outside() / "bashrc" : c.link_to, link);
        auto saved = core::write_settings_file(core::path_to_utf8(settings()), core::path_to_utf8(link), "new");
        EXPECT_EQ(saved.has_value(), c.written_through) << (saved ? "" : saved.error());
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(get(outside() / "bashrc"), "user's own file");
        EXPECT_EQ(get(settings() / "kept" / "recent.json"), c.written_through ? "new" : "old");
        if (!saved) {
            EXPECT_NE(saved.error().find("outside the settings folder"), std::string::npos);
        }
    }
}

TEST_F(Folders, new_files_and_folders_are_private_and_a_saved_file_keeps_its_mode) {
    fs::path fresh = settings() / "made" / "deeper" / "config.toml";
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(fresh), "a"));
    EXPECT_EQ(mode_of(fresh), 0600u);
    EXPECT_EQ(mode_of(settings() / "made"), 0700u);
    EXPECT_EQ(mode_of(settings() / "made" / "deeper"), 0700u);

    for (unsigned mode : {0600u, 0640u, 0400u}) {
        SCOPED_TRACE(mode);
        fs::path kept = project() / ".tessaloo" / "workspace.json";
        put(kept, "old");
        ASSERT_EQ(::chmod(kept.c_str(), mode), 0);
        ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(kept), "new"));
        EXPECT_EQ(mode_of(kept), mode);
        EXPECT_EQ(get(kept), "new");
    }
}

TEST_F(Folders, a_save_leaves_no_temporary_file_behind) {
    fs::path target = project() / ".tessaloo" / "workspace.json";
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(target), std::to_string(i)));
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(project() / ".tessaloo")) {
        ++entries;
        EXPECT_EQ(entry.path().filename(), "workspace.json");
    }
    EXPECT_EQ(entries, 1);
}

}  // namespace

TEST_F(Folders, a_new_file_is_never_made_through_a_link_at_its_name) {
    for (bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "a dangling link" : "a link to a file");
        fs::path name = project() / (dangling ? "dangling.tmp" : "planted.tmp");
        fs::create_symlink(dangling ? outside() / "new-file" : outside() / "bashrc", name);
        EXPECT_FALSE(plat::write_new_file(name, "payload", fs::perms::owner_read | fs::perms::owner_write));
        EXPECT_TRUE(fs::is_symlink(name));
        EXPECT_EQ(get(outside() / "bashrc"), "user's own file");
        EXPECT_FALSE(fs::exists(outside() / "new-file"));
    }
}

TEST_F(Folders, the_first_start_makes_a_private_settings_folder_and_a_save_keeps_it_private) {
    fs::path fresh = settings() / "first-start";
    core::load_config(core::path_to_utf8(fresh));
    EXPECT_EQ(mode_of(fresh), 0700u);
    EXPECT_EQ(mode_of(fresh / "config.toml"), 0600u);
    ASSERT_TRUE(core::set_config_keys(core::path_to_utf8(fresh), {{"zen", "true"}}));
    EXPECT_EQ(mode_of(fresh / "config.toml"), 0600u);
}
