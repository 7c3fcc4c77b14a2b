#include "plat/dialogs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "../env_fixture.h"
#include "core/file.h"

namespace {

namespace fs = std::filesystem;

// A stand-in chooser on PATH: it writes its arguments, one a line, beside
// itself and answers with the given output and status.
struct FakeChooser {
    fs::path dir = fs::temp_directory_path() / "tessaloo-dialog-test";
    ScopedEnv env;

    FakeChooser(const char* name, const std::string& answer, int status) {
        fs::remove_all(dir);
        fs::create_directories(dir / "start");
        fs::path script = dir / name;
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << (dir / "args").string()
                              << "'\nprintf '%s\\n' '" << answer << "'\nexit " << status << "\n";
        ::chmod(script.c_str(), 0755);
        env.set("PATH", dir.string());
    }
    ~FakeChooser() { fs::remove_all(dir); }
    std::string args() { return core::read_file((dir / "args").string()).value_or(""); }
};

TEST(FileDialogLinux, SaveAsksTheChooserAndAddsTheDefaultExtension) {
    FakeChooser chooser("zenity", "/home/me/layouts/mine", 0);
    std::string start = (chooser.dir / "start").string();
    auto chosen = plat::run_file_dialog({}, plat::SaveFile{"Layouts", "*.json", "json", "layout.json"}, "Save layout as",
                                        start);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, std::optional<std::string>("/home/me/layouts/mine.json"));
    std::string args = chooser.args();
    EXPECT_NE(args.find("--save\n"), std::string::npos) << args;
    EXPECT_NE(args.find("--title=Save layout as\n"), std::string::npos) << args;
    EXPECT_NE(args.find("--filename=" + start + "/layout.json\n"), std::string::npos) << args;
}

TEST(FileDialogLinux, AMissingStartFolderIsLeftOutAndCancelGivesNothing) {
    FakeChooser chooser("kdialog", "", 1);
    auto chosen = plat::run_file_dialog({}, plat::PickFolder{}, "Choose a folder", std::string("/no/such/folder"));
    ASSERT_TRUE(chosen);
    EXPECT_FALSE(*chosen);
    EXPECT_EQ(chooser.args().find("/no/such/folder"), std::string::npos);
}

TEST(FileDialogLinux, SeveralFilesComeBackOneALineFromEitherChooser) {
    for (const char* name : {"zenity", "kdialog"}) {
        FakeChooser chooser(name, "/p/a file.md\n/p/b|c.png", 0);
        auto chosen = plat::run_files_dialog({}, plat::OpenFile{"All files", "*.*"}, "Attach files", std::nullopt);
        ASSERT_TRUE(chosen) << name;
        EXPECT_EQ(*chosen, (std::vector<std::string>{"/p/a file.md", "/p/b|c.png"})) << name;
        EXPECT_NE(chooser.args().find("--multiple\n"), std::string::npos) << name << ": " << chooser.args();
    }
    FakeChooser cancelled("zenity", "", 1);
    auto none = plat::run_files_dialog({}, plat::OpenFile{"All files", "*.*"}, "Attach files", std::nullopt);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST(FileDialogLinux, WithoutAChooserTheMessageSaysWhatToInstall) {
    FakeChooser chooser("something-else", "", 0);
    auto chosen = plat::run_file_dialog({}, plat::OpenFile{"Layouts", "*.json"}, "Open layout", std::nullopt);
    ASSERT_FALSE(chosen);
    EXPECT_NE(chosen.error().find("zenity or kdialog"), std::string::npos);
}

}  // namespace
