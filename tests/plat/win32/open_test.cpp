#include "plat/open.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/path.h"
#include "plat/win32/openwords.h"
#include "tests/plat/win32/planted.h"
#include "tests/core/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own for each use, so two runs at once never share one.
fs::path scratch(const char* name) { return make_unique_temp_folder(name); }

bool appears(const fs::path& path) {
    for (int i = 0; i < 3000 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(path);
}

// Ends the Explorer windows that showing a file opened from this process.
void close_explorers_we_started() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID != GetCurrentProcessId() || lstrcmpiW(entry.szExeFile, L"explorer.exe") != 0)
            continue;
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID)) {
            TerminateProcess(process, 0);
            CloseHandle(process);
        }
    }
    CloseHandle(snapshot);
}

}  // namespace

TEST(OpenLink, the_editor_runs_through_cmd_with_each_word_quoted) {
    fs::path root = scratch("tessaloo-open-editor");
    // cmd's "mkdir" stands in for an editor: the folder it makes shows the path arrived whole.
    fs::path target = root / "with space";
    ASSERT_EQ(plat::open_link(core::LinkFile{core::path_to_utf8(target), std::nullopt}, "cmd /c mkdir"),
              plat::OpenOutcome::Started);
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
    for (int i = 0; i < 3000 && recorded.find('\n') == std::string::npos; ++i) {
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

// Copies of a program that marks that it ran sit in the current folder under
// the names of the programs a link is opened with; none of them runs. (The
// address is one that resolves nowhere: the browser shows that it failed.)
TEST(OpenLink, programs_planted_in_the_current_folder_never_run) {
    ASSERT_TRUE(fs::exists(planted::program())) << "planted_program.exe is built beside the tests";
    fs::path here = scratch("tessaloo-open-planted");
    const char* const names[] = {"rundll32.exe", "cmd.exe", "explorer.exe", "rundll32.com", "cmd.com"};
    for (const char* name : names) planted::plant(here, name);
    {
        planted::InFolder inside(here);
        fs::path target = here / "made by the editor";
        ASSERT_EQ(plat::open_link(core::LinkFile{core::path_to_utf8(target), std::nullopt}, "cmd /c mkdir"),
                  plat::OpenOutcome::Started);
        EXPECT_TRUE(appears(target)) << "the system's command processor ran the editor";
        // A bare editor name is looked up in the system folders and PATH only:
        // the one planted here is not found, and the user is told.
        planted::plant(here, "tessaloo-editor.exe");
        auto bare = plat::open_link(core::LinkFile{core::path_to_utf8(target), std::nullopt}, "tessaloo-editor");
        ASSERT_FALSE(bare);
        EXPECT_NE(bare.error().find("\"tessaloo-editor\" is not in the system folders or on PATH"), std::string::npos)
            << bare.error();
        EXPECT_EQ(plat::open_link(core::LinkUrl{"https://tessaloo.invalid/planted"}, std::nullopt),
                  plat::OpenOutcome::Started);
        EXPECT_EQ(plat::open_link(core::LinkFile{core::path_to_utf8(here / "cmd.exe"), std::nullopt}, std::nullopt),
                  plat::OpenOutcome::Started);
        EXPECT_TRUE(planted::none_runs_from(here));
    }
    for (const char* name : names) EXPECT_FALSE(planted::ran(here, name)) << name << " ran from the current folder";
    EXPECT_FALSE(planted::ran(here, "tessaloo-editor.exe")) << "the planted editor ran";
    close_explorers_we_started();
    std::error_code ec;
    fs::remove_all(here, ec);
}

// Only web addresses go to the system's handler: any other text would be
// looked up as a program or a file and run.
TEST(OpenLink, an_address_that_is_not_a_web_address_is_not_opened) {
    fs::path here = scratch("tessaloo-open-not-web");
    planted::plant(here, "tool.exe");
    const std::string tool = core::path_to_utf8(here / "tool.exe");
    for (const std::string& text : {tool, "file:///" + tool, std::string("tool.exe"), std::string("ftp://example.com/"),
                                    std::string("javascript:alert(1)"), std::string("")}) {
        planted::InFolder inside(here);
        auto opened = plat::open_link(core::LinkUrl{text}, std::nullopt);
        ASSERT_FALSE(opened) << text;
        EXPECT_NE(opened.error().find("only web addresses (http, https) are opened"), std::string::npos) << opened.error();
    }
    EXPECT_TRUE(planted::none_runs_from(here));
    EXPECT_FALSE(planted::ran(here, "tool.exe"));
    std::error_code ec;
    fs::remove_all(here, ec);
}

// What the user reads when the browser could not be started: never the
// system's "%1" that only its caller could fill.
TEST(OpenPage, a_browser_that_cannot_start_is_said_in_plain_words) {
    const struct {
        unsigned long code;
        const char* begins;
    } cases[] = {
        {ERROR_BAD_EXE_FORMAT, "the program Windows has set to open web pages is not one it can run."},
        {ERROR_EXE_MACHINE_TYPE_MISMATCH, "the program Windows has set to open web pages is not one it can run."},
        {ERROR_NO_ASSOCIATION, "Windows has no browser set to open web pages"},
        {ERROR_FILE_NOT_FOUND, "Windows has no browser set to open web pages"},
        {ERROR_ACCESS_DENIED, "Windows did not let tessaloo start the browser"},
        {ERROR_INVALID_ORDINAL, ""},  // the system's own words, its placeholders filled in
        {ERROR_BAD_EXE_FORMAT + 100000, ""},
    };
    for (const auto& c : cases) {
        const std::string words = plat::win32::browser_start_failure(c.code);
        SCOPED_TRACE(words);
        EXPECT_TRUE(words.starts_with(c.begins));
        EXPECT_EQ(words.find('%'), std::string::npos);
        EXPECT_FALSE(words.empty());
    }

    // A handler that is no program Windows can run, as a broken browser's is.
    fs::path here = scratch("tessaloo-open-bad-exe");
    const fs::path bad = here / "broken.exe";
    std::ofstream(bad, std::ios::binary) << "this is not a program";
    auto opened = plat::open_page_in_browser(core::path_to_utf8(bad), {});
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().find('%'), std::string::npos) << opened.error();
    EXPECT_EQ(opened.error().find("Bad EXE"), std::string::npos) << opened.error();
    std::error_code ec;
    fs::remove_all(here, ec);
}
