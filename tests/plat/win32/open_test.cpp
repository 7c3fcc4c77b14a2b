#include "plat/open.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/path.h"

namespace fs = std::filesystem;

namespace {

fs::path scratch(const char* name) {
    fs::path root = fs::temp_directory_path() / name;
    fs::remove_all(root);
    fs::create_directories(root);
    return root;
}

bool appears(const fs::path& path) {
    for (int i = 0; i < 500 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(path);
}

}  // namespace

TEST(OpenLink, the_editor_runs_through_cmd_with_each_word_quoted) {
    fs::path root = scratch("tessaloo-open-editor");
    // "mkdir" stands in for an editor: the folder it makes shows the path arrived whole.
    fs::path target = root / "with space";
    ASSERT_EQ(plat::open_link(core::LinkFile{core::path_to_utf8(target), std::nullopt}, "mkdir"), plat::OpenOutcome::Started);
    EXPECT_TRUE(appears(target));
    fs::remove_all(root);
}

// A batch file stands in for the editor and records the words it was given.
TEST(OpenLink, the_editor_gets_its_own_words_then_the_path_and_line_as_one_word) {
    fs::path root = scratch("tessaloo-open-record");
    fs::path recorder = root / "editor.cmd";
    {
        std::ofstream(recorder) << "@echo %*> \"%~dp0words.txt\"\r\n";
    }
    fs::path target = root / "with space" / "main.rs";
    fs::create_directories(target.parent_path());
    std::ofstream(target) << "fn main() {}\n";
    const std::string editor = core::path_to_utf8(recorder) + " --goto";
    ASSERT_EQ(plat::open_link(core::LinkFile{core::path_to_utf8(target), "12"}, editor), plat::OpenOutcome::Started);
    fs::path words = root / "words.txt";
    ASSERT_TRUE(appears(words));
    std::string recorded;
    for (int i = 0; i < 200 && recorded.find('\n') == std::string::npos; ++i) {
        std::ifstream in(words, std::ios::binary);
        recorded.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(recorded, "--goto \"" + core::path_to_utf8(target) + ":12\"\r\n");
    fs::remove_all(root);
}

TEST(OpenLink, refuses_words_the_command_processor_would_read_again) {
    for (const char* path : {"C:\\a&b.rs", "C:\\100%\\a.rs", "C:\\a|b", "C:\\a^b", "C:\\a\"b", "C:\\line\nfeed"})
        EXPECT_EQ(plat::open_link(core::LinkFile{path, "3"}, "notepad"), plat::OpenOutcome::Refused) << path;
    EXPECT_EQ(plat::open_link(core::LinkFile{"C:\\a.rs", std::nullopt}, "notepad >x"), plat::OpenOutcome::Refused);
}
