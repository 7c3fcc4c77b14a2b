#include "plat/pty.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cwctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/path.h"
#include "plat/paths.h"
#include "plat/win32/program_lookup.h"
#include "tests/plat/win32/wine.h"
#include "tests/core/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A pane's program with its exit code read on a thread of its own, so a test
// can tell whether it still runs.
struct WatchedPane {
    plat::PaneProcess pane;
    std::atomic<bool> ended{false};
    std::atomic<int> code{-1};
    std::thread waiter;

    explicit WatchedPane(plat::PaneProcess opened) : pane(std::move(opened)) {
        waiter = std::thread([this] {
            code = pane.process.wait();
            ended = true;
        });
    }
    ~WatchedPane() {
        if (!ended) plat::wait_pane_job(std::chrono::nanoseconds(0));
        if (waiter.joinable()) waiter.join();
    }
    bool ends_within(std::chrono::milliseconds limit) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!ended && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ended;
    }
};

// A folder of its own for each use, so two runs at once never share one.
fs::path scratch(const char* name) { return make_unique_temp_folder(name); }

// Runs a program in a pseudo-console and reads its output until `marker`
// shows or the program has ended and a few seconds passed.
bool output_shows(plat::PaneLaunch launch, const std::string& marker, int* exit_code = nullptr) {
    auto opened = plat::open_pseudo_console(launch);
    EXPECT_TRUE(opened) << opened.error();
    if (!opened) return false;
    std::atomic<bool> found{false};
    std::string seen;
    std::thread reader([&] {
        char buffer[4096];
        for (std::size_t n; (n = opened->output.read(buffer, sizeof buffer)) > 0;) {
            seen.append(buffer, n);
            if (seen.find(marker) != std::string::npos) break;
        }
        found = seen.find(marker) != std::string::npos;
    });
    int code = opened->process.wait();
    if (exit_code) *exit_code = code;
    for (int i = 0; i < 3000 && !found; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    opened->console.close();  // ends the output, so the reader returns
    reader.join();
    return found;
}

fs::path own_shell() { return core::path_from_utf8(plat::program_path()).parent_path() / "tessaloo_shell.exe"; }

void touch(const fs::path& file) { std::ofstream(file) << "x"; }

std::string system_folder() {
    wchar_t buffer[MAX_PATH];
    UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
    return core::path_to_utf8(fs::path(std::wstring(buffer, n)));
}

// Removes a tree whose paths may pass MAX_PATH characters, by their long form.
void remove_tree(const std::wstring& path) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((L"\\\\?\\" + path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                remove_tree(path + L"\\" + name);
            else
                DeleteFileW((L"\\\\?\\" + path + L"\\" + name).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW((L"\\\\?\\" + path).c_str());
}

// `levels` folders named `name`, one in the other, under a fresh folder
// `root` of the temporary folder, made by their long form.
class DeepFolder {
public:
    DeepFolder(const char* root, const std::wstring& name, int levels)
        : root_(make_unique_temp_folder(root).wstring()) {
        while (root_.back() == L'\\') root_.pop_back();
        remove_tree(root_);
        CreateDirectoryW(root_.c_str(), nullptr);
        path = root_;
        for (int i = 0; i < levels; ++i) {
            path += L"\\" + name;
            CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr);
        }
    }
    ~DeepFolder() { remove_tree(root_); }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    std::wstring path;

private:
    std::wstring root_;
};

std::wstring short_form(const std::wstring& path) {
    const std::wstring prefixed = L"\\\\?\\" + path;
    std::wstring out(32768, L'\0');
    DWORD n = GetShortPathNameW(prefixed.c_str(), out.data(), static_cast<DWORD>(out.size()));
    out.resize(n < out.size() ? n : 0);
    return out.starts_with(L"\\\\?\\") ? out.substr(4) : out;
}

// Everything a pane's program prints until it ends, in a console wide enough
// that no line of it wraps.
std::string all_output(plat::PaneLaunch launch) {
    launch.cols = 2000;
    auto opened = plat::open_pseudo_console(launch);
    EXPECT_TRUE(opened) << opened.error();
    if (!opened) return {};
    std::string seen;
    std::thread reader([&] {
        char buffer[4096];
        for (std::size_t n; (n = opened->output.read(buffer, sizeof buffer)) > 0;) seen.append(buffer, n);
    });
    opened->process.wait();
    opened->console.close();  // ends the output once the console has sent what it holds
    reader.join();
    return seen;
}

}  // namespace

TEST(WindowsPty, the_output_of_cmd_comes_back) {
    // wine gives a program in a pseudo-console null standard handles, and cmd
    // writes to those; Windows gives it the console's.
    if (running_under_wine())
        GTEST_SKIP() << "cmd's output cannot come back here: wine starts it in a pseudo-console without standard handles";
    plat::PaneLaunch launch;
    launch.program = "cmd";
    launch.args = {"/c", "echo tessaloo-pane-ok"};
    int code = -1;
    EXPECT_TRUE(output_shows(launch, "tessaloo-pane-ok", &code)) << "cmd's output did not come back through the pseudo-console";
    EXPECT_EQ(code, 0);
}

TEST(WindowsPty, the_output_of_the_own_shell_comes_back) {
    if (!fs::exists(own_shell())) GTEST_SKIP() << "tessaloo_shell.exe is not built beside the tests";
    plat::PaneLaunch launch;
    launch.program = core::path_to_utf8(own_shell());
    launch.args = {"-c", "echo tessaloo-pane-ok"};
    int code = -1;
    EXPECT_TRUE(output_shows(launch, "tessaloo-pane-ok", &code));
    EXPECT_EQ(code, 0);
}

// cmd started by the own shell writes to the console the shell found for
// itself (the shell's standard streams, which cmd inherits), so its output
// comes back even where the pseudo-console gives the shell no standard
// handles of its own (wine). The word printed is not in the command line.
TEST(WindowsPty, the_output_of_cmd_run_by_the_own_shell_comes_back) {
    if (!fs::exists(own_shell())) GTEST_SKIP() << "tessaloo_shell.exe is not built beside the tests";
    plat::PaneLaunch launch;
    launch.program = core::path_to_utf8(own_shell());
    launch.args = {"-c", "cmd /d /c echo tessaloo-cmd-%OS%"};
    int code = -1;
    EXPECT_TRUE(output_shows(launch, "tessaloo-cmd-Windows_NT", &code));
    EXPECT_EQ(code, 0);
}

TEST(WindowsPty, reports_the_exit_code_of_the_pane_program) {
    for (int expected : {0, 42, 255}) {
        plat::PaneLaunch launch;
        launch.program = "cmd";
        launch.args = {"/c", "exit " + std::to_string(expected)};
        auto opened = plat::open_pseudo_console(launch);
        ASSERT_TRUE(opened) << opened.error();
        WatchedPane pane(std::move(*opened));
        ASSERT_TRUE(pane.ends_within(std::chrono::seconds(20))) << "cmd /c exit " << expected << " did not end";
        EXPECT_EQ(pane.code, expected);
    }
}

// The pane job has no limits: a live program runs on until the quit
// sequence's deadline, when ending the job (the attribute it was started
// with) ends it with code 1.
TEST(WindowsPty, the_pane_job_ends_a_live_program_at_the_deadline) {
    plat::PaneLaunch launch;
    launch.program = "ping";  // about a second an echo, with no console needed
    launch.args = {"-n", "60", "127.0.0.1"};
    auto opened = plat::open_pseudo_console(launch);
    ASSERT_TRUE(opened) << opened.error();
    WatchedPane pane(std::move(*opened));
    EXPECT_FALSE(pane.ends_within(std::chrono::milliseconds(800))) << "ping ended by itself";
    auto before = std::chrono::steady_clock::now();
    plat::wait_pane_job(std::chrono::milliseconds(300));
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(300));
    ASSERT_TRUE(pane.ends_within(std::chrono::seconds(30))) << "the job's end did not end ping";
    EXPECT_EQ(pane.code, 1);
}

// The own shell in a pane finds a console to talk to, waits at its prompt and
// runs what is typed into the pane.
TEST(WindowsPty, the_own_shell_stays_at_its_prompt_and_runs_typed_lines) {
    if (!fs::exists(own_shell())) GTEST_SKIP() << "tessaloo_shell.exe is not built beside the tests";
    plat::PaneLaunch launch;
    launch.program = core::path_to_utf8(own_shell());
    launch.args = {"--tessaloo"};
    auto opened = plat::open_pseudo_console(launch);
    ASSERT_TRUE(opened) << opened.error();
    WatchedPane pane(std::move(*opened));
    std::thread drain([&] {  // the console host blocks when its output is not read
        char buffer[4096];
        while (pane.pane.output.read(buffer, sizeof buffer) > 0) {
        }
    });
    EXPECT_FALSE(pane.ends_within(std::chrono::milliseconds(1500)))
        << "the shell ended at once with code " << pane.code;
    EXPECT_TRUE(pane.pane.input.write("exit 3\r"));
    EXPECT_TRUE(pane.ends_within(std::chrono::seconds(20))) << "the typed line did not end the shell";
    EXPECT_EQ(pane.code, 3);
    pane.pane.console.close();
    drain.join();
}

TEST(WindowsPty, a_bare_name_never_runs_from_the_current_folder) {
    fs::path here = scratch("tessaloo-pty-planted");
    fs::copy_file(fs::path(core::path_from_utf8(system_folder())) / "cmd.exe", here / "zzshell.exe");
    fs::path before = fs::current_path();
    fs::current_path(here);
    plat::PaneLaunch launch;
    launch.program = "zzshell";
    launch.args = {"/c", "exit 9"};
    launch.env = {{"PATH", system_folder()}};
    auto opened = plat::open_pseudo_console(launch);
    fs::current_path(before);
    ASSERT_FALSE(opened) << "the copy in the current folder ran";
    EXPECT_EQ(opened.error(), "Can't find the program \"zzshell\" on PATH.");
    std::error_code ec;
    fs::remove_all(here, ec);
}

TEST(ProgramLookup, searches_the_path_with_pathext_in_order) {
    fs::path a = scratch("tessaloo-lookup-a"), b = scratch("tessaloo-lookup-b");
    touch(b / "pwsh.exe");
    touch(a / "tool.cmd");
    touch(b / "tool.com");
    touch(a / "tool.old");
    fs::create_directories(a / "dir.exe");
    touch(b / "dir.exe.exe");
    touch(b / "dir.exe");
    const std::wstring path = a.wstring() + L"; \"" + b.wstring() + L"\";;.";
    struct Case {
        const wchar_t* name;
        std::wstring extensions;
        std::optional<std::wstring> found;
    };
    const Case cases[] = {
        {L"pwsh", L".COM;.EXE", (b / "pwsh.exe").wstring()},
        {L"tool", L".COM;.EXE;.BAT;.CMD", (a / "tool.cmd").wstring()},  // the first folder wins
        {L"tool", L".EXE;.COM", (b / "tool.com").wstring()},
        {L"tool.old", L".EXE", (a / "tool.old").wstring()},  // an extension is kept as given
        {L"tool", L"", (a / "tool.cmd").wstring()},           // the default list
        {L"dir.exe", L".EXE", (b / "dir.exe").wstring()},     // a folder is no program
        {L"missing", L".EXE", std::nullopt},
        {L"sub\\pwsh.exe", L".EXE", std::nullopt},            // not a bare name
    };
    // The file system keeps the case of the names; the match may not.
    const auto folded = [](std::optional<std::wstring> p) {
        if (p) std::transform(p->begin(), p->end(), p->begin(), std::towlower);
        return p;
    };
    for (const Case& c : cases)
        EXPECT_EQ(folded(plat::win32::find_program(c.name, path, c.extensions)), folded(c.found))
            << core::path_to_utf8(fs::path(c.name)) << " with " << core::path_to_utf8(fs::path(c.extensions));

    // A relative entry (here ".") is never searched, even in its own folder.
    fs::path before = fs::current_path();
    fs::current_path(b);
    EXPECT_EQ(plat::win32::find_program(L"pwsh", L".", L".EXE"), std::nullopt);
    fs::current_path(before);
    std::error_code ec;
    fs::remove_all(a, ec);
    fs::remove_all(b, ec);
}

TEST(WindowsPty, activity_names_the_program_the_shell_started) {
    plat::PaneLaunch launch;
    launch.program = "cmd";
    launch.args = {"/c", "cmd /c ping -n 30 127.0.0.1 >nul"};
    auto opened = plat::open_pseudo_console(launch);
    ASSERT_TRUE(opened) << opened.error();
    plat::PaneProcess pane = std::move(*opened);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    plat::PaneActivity activity = pane.console.activity();
    while (!activity.newest_child && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        activity = pane.console.activity();
    }
    ASSERT_TRUE(activity.newest_child) << "the shell started no program within 30 s";
    std::string name = *activity.newest_child;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(name, "cmd") << "the console hosts are not counted, and .exe is dropped";
    EXPECT_EQ(activity.foreground, activity.newest_child);
    pane.console.close();
    EXPECT_FALSE(pane.console.activity().newest_child) << "a closed console runs nothing";
    // Wine leaves the program chain running once its console is gone, holding
    // the test run's output open: the pane job ends what is left, as the
    // program does at its exit.
    plat::wait_pane_job(std::chrono::seconds(2));
}

// A folder past the length a program can start in is started in by its
// short name where the volume has short names: the shell is in the folder.
TEST(WindowsPty, a_long_folder_is_started_in_by_its_short_name) {
    if (!fs::exists(own_shell())) GTEST_SKIP() << "tessaloo_shell.exe is not built beside the tests";
    const DeepFolder deep("tessaloo-pty-long", std::wstring(40, L'a'), 7);
    const std::wstring& folder = deep.path;
    ASSERT_GT(folder.size(), 260u);
    const std::wstring by_short_name = short_form(folder);
    ASSERT_FALSE(by_short_name.empty()) << "the folder was not made";
    if (by_short_name.size() > 258) GTEST_SKIP() << "this volume keeps no short names";
    plat::PaneLaunch launch;
    launch.program = core::path_to_utf8(own_shell());
    launch.args = {"-c", "pwd"};
    launch.folder = core::path_to_utf8(fs::path(folder));
    const std::string output = all_output(launch);
    EXPECT_NE(output.find(core::path_to_utf8(fs::path(by_short_name))), std::string::npos) << output;
    EXPECT_EQ(output.find("too long"), std::string::npos) << output;
}

// When even the short name is too long, the shell starts in the nearest
// folder above that fits, and the pane's first lines say so.
TEST(WindowsPty, a_folder_too_long_to_start_in_is_said_in_the_pane) {
    if (!fs::exists(own_shell())) GTEST_SKIP() << "tessaloo_shell.exe is not built beside the tests";
    const DeepFolder deep("tessaloo-pty-deep", L"abcdefghijkl", 32);
    const std::wstring& folder = deep.path;
    ASSERT_GT(short_form(folder).size(), 258u) << "the folder is short enough by its short name";
    plat::PaneLaunch launch;
    launch.program = core::path_to_utf8(own_shell());
    launch.args = {"-c", "pwd"};
    launch.folder = core::path_to_utf8(fs::path(folder));
    const std::string output = all_output(launch);

    const std::string said = "The folder's path is too long for Windows to start a program in (" +
                             std::to_string(folder.size()) + " characters; at most 258): " +
                             core::path_to_utf8(fs::path(folder)) + "\r\nThis pane starts in ";
    ASSERT_TRUE(output.starts_with(said)) << output;
    const std::size_t end = output.find(" instead.\r\n", said.size());
    ASSERT_NE(end, std::string::npos) << output;
    const std::string instead = output.substr(said.size(), end - said.size());
    EXPECT_NE(output.find(instead, end), std::string::npos) << "the shell is not where the pane says: " << output;
    // It is the folder's own ancestor, named by its short name.
    std::wstring long_form(32768, L'\0');
    DWORD n = GetLongPathNameW(core::path_from_utf8(instead).wstring().c_str(), long_form.data(),
                               static_cast<DWORD>(long_form.size()));
    long_form.resize(n < long_form.size() ? n : 0);
    EXPECT_FALSE(long_form.empty());
    EXPECT_TRUE(folder.starts_with(long_form + L"\\")) << core::path_to_utf8(fs::path(long_form));
}
