// Importing and removing the pack's distribution against recorded wsl.exe
// answers, in a pack folder of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "plat/random.h"
#include "space/linux/wsl.h"

namespace {

namespace fs = std::filesystem;

// A pack folder under a random name, deleted with all it holds when the test ends, whichever way
// it ends.
struct Folder {
    Folder() {
        std::uint8_t bytes[6];
        EXPECT_TRUE(plat::fill_random(bytes));
        std::string name = "tessaloo-pack-";
        for (std::uint8_t b : bytes) name += std::to_string(b);
        path = fs::temp_directory_path() / name;
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string at(std::string_view name) const { return (path / name).string(); }
    void touch(std::string_view name) const { std::ofstream(path / name) << "x"; }
    fs::path path;
};

// wsl.exe answering each first argument from a table (success when absent),
// recording the calls; "--export" writes half a file first, as a failing
// export does.
struct RecordedWsl {
    std::map<std::string, pack::WslRun> answers;
    std::vector<std::vector<std::string>> calls;
    pack::WslRunner runner() {
        // Holds this, so the record must outlive the runner. An answer added after runner() was
        // called still counts.
        return [this](const std::vector<std::string>& args) {
            calls.push_back(args);
            // The third argument is the export's target. The file is written whatever the answer
            // will be, so it's there after a good export and has to be cleared away after a bad
            // one.
            if (args[0] == "--export") std::ofstream(args[2]) << "half";
            auto found = answers.find(args[0]);
            // The default is a run that started, succeeded and printed nothing, so a test lists
            // only the answers that differ.
            return found == answers.end() ? pack::WslRun{true, true, ""} : found->second;
        };
    }
};

}  // namespace

TEST(PackImport, imports_into_the_disk_folder_and_deletes_only_an_imported_kept_tar) {
    // The kept archive goes only when it was the one imported and the import worked. After a
    // failure it's still the only copy to try again with, and when another archive was imported it
    // wasn't used.
    struct Case {
        bool from_kept;
        bool import_fails;
        bool kept_after;
    } cases[] = {{true, false, false}, {true, true, true}, {false, false, true}};
    for (const Case& c : cases) {
        Folder folder;
        folder.touch("kept.tar");
        folder.touch("rootfs.tar.gz");
        RecordedWsl wsl;
        if (c.import_fails) wsl.answers["--import"] = {true, false, "The archive is\r\n  damaged.\r\n"};
        const std::string archive = c.from_kept ? pack::kept_archive_path(folder.path.string()) : folder.at("rootfs.tar.gz");
        auto imported = pack::import_pack(wsl.runner(), folder.path.string(), archive);
        // wsl.exe's line breaks and indents are folded into single spaces, so its message fits on
        // one line.
        EXPECT_EQ(imported ? std::string("ok") : imported.error(), c.import_fails ? "The archive is damaged." : "ok");
        ASSERT_EQ(wsl.calls.size(), 1u);
        EXPECT_EQ(wsl.calls[0], (std::vector<std::string>{"--import", "tessaloo", folder.at("disk"), archive, "--version", "2"}));
        // The recorded wsl.exe creates nothing for an import, so this folder was made by
        // import_pack itself.
        EXPECT_TRUE(fs::is_directory(folder.path / "disk"));
        EXPECT_EQ(fs::exists(folder.path / "kept.tar"), c.kept_after) << c.from_kept << c.import_fails;
        // A downloaded archive stays in every case, also after a good import.
        EXPECT_TRUE(fs::exists(folder.path / "rootfs.tar.gz"));
    }
}

TEST(PackRemove, a_failed_export_removes_nothing_and_leaves_no_kept_tar) {
    Folder folder;
    // Stands for the set-up record, which has to survive a removal that was given up.
    folder.touch("setup.json");
    RecordedWsl wsl;
    wsl.answers["--export"] = {true, false, "Export failed:\r\n   disk full\r\n"};
    auto removed = pack::remove_pack(wsl.runner(), folder.path.string(), true);
    EXPECT_EQ(removed ? std::string("removed") : removed.error(),
              "The pack's data couldn't be saved, so nothing was removed. (Export failed: disk full)");
    EXPECT_EQ(wsl.calls.size(), 1u);  // never unregistered
    // The recorded export did write half a file. Left in place, it could be taken for the user's
    // saved data.
    EXPECT_FALSE(fs::exists(folder.path / "kept.tar"));
    EXPECT_TRUE(fs::exists(folder.path / "setup.json"));
}

TEST(PackRemove, removal_keeps_the_export_and_clears_the_disk_and_set_up_record) {
    // The error is empty where the removal works. Otherwise wsl.exe's own output stands in
    // brackets, or fixed words if it never started and so had nothing to say.
    struct Case {
        bool keep;
        bool started, success;  // the unregister run
        std::string output;
        std::string error;  // empty: removed
    } cases[] = {
        {true, true, true, "", ""},
        {false, true, true, "", ""},
        {false, true, false, "in use\n", "The pack couldn't be removed. Close what uses it and try again. (in use)"},
        {false, false, false, "", "The pack couldn't be removed. Close what uses it and try again. (wsl.exe could not be started)"},
    };
    for (const Case& c : cases) {
        Folder folder;
        folder.touch("setup.json");
        fs::create_directories(folder.path / "disk");
        // A file inside makes the disk folder non-empty, so removing it has to take its contents
        // too.
        std::ofstream(folder.path / "disk" / "ext4.vhdx") << "disk";
        RecordedWsl wsl;
        wsl.answers["--unregister"] = pack::WslRun{c.started, c.success, c.output};
        auto removed = pack::remove_pack(wsl.runner(), folder.path.string(), c.keep);
        EXPECT_EQ(removed ? std::string() : removed.error(), c.error);
        // With keep set the export is called as well, and this shows that unregistering comes
        // after it.
        EXPECT_EQ(wsl.calls.back(), (std::vector<std::string>{"--unregister", "tessaloo"}));
        // Without keep no export runs, so there is no archive either.
        EXPECT_EQ(fs::exists(folder.path / "kept.tar"), c.keep);
        // The disk folder and the set-up record go only once wsl.exe has let go of the pack. If
        // unregistering fails both stay, so the pack is left as it was.
        EXPECT_EQ(fs::exists(folder.path / "disk"), !c.error.empty());
        EXPECT_EQ(fs::exists(folder.path / "setup.json"), !c.error.empty());
    }
}

TEST(PackRemove, unregister_asks_wsl_by_name_and_ignores_its_answer) {
    RecordedWsl wsl;
    // Plays a wsl.exe that couldn't even start. The call has no result to check, so the test asks
    // only that it was made, once and with this name.
    wsl.answers["--unregister"] = {false, false, ""};
    pack::unregister_pack(wsl.runner());
    EXPECT_EQ(wsl.calls, (std::vector<std::vector<std::string>>{{"--unregister", "tessaloo"}}));
}
