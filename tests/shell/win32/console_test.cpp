// The interactive shell on a real console of the test's own: started with no
// usable standard handles, it finds the console, reads key records written
// into the console's input, keeps running through Ctrl+C (there and in a
// pane's pseudo-console), and gives the console back with the modes it found.

#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/path.h"
#include "plat/paths.h"
#include "plat/pty.h"

namespace {

namespace fs = std::filesystem;

constexpr DWORD kStartInputMode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                  ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS;

INPUT_RECORD key(wchar_t ch, WORD virtual_key, bool down, DWORD state = 0) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
    record.Event.KeyEvent.uChar.UnicodeChar = ch;
    record.Event.KeyEvent.dwControlKeyState = state;
    return record;
}

// Key presses and releases for typed text; '\r' is Enter.
std::vector<INPUT_RECORD> typed(std::wstring_view text) {
    std::vector<INPUT_RECORD> records;
    for (wchar_t ch : text) {
        WORD vk = ch == L'\r' ? VK_RETURN : static_cast<WORD>(VkKeyScanW(ch) & 0xFF);
        records.push_back(key(ch, vk, true));
        records.push_back(key(ch, vk, false));
    }
    return records;
}

// A console of the test's own for one test, left again at the end.
class OwnConsole : public ::testing::Test {
protected:
    void SetUp() override {
        shell_ = core::path_from_utf8(plat::program_path()).parent_path() / "tessaloo_shell.exe";
        if (!fs::exists(shell_)) GTEST_SKIP() << "tessaloo_shell.exe is not built beside the tests";
        FreeConsole();
        if (!AllocConsole()) GTEST_SKIP() << "no console can be made here (error " << GetLastError() << ")";
        // Ctrl+C on the shared console must not end the test itself.
        SetConsoleCtrlHandler(nullptr, TRUE);
        input_ = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(input_, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(SetConsoleMode(input_, kStartInputMode));
    }
    void TearDown() override {
        if (shell_process_) {
            if (WaitForSingleObject(shell_process_, 0) == WAIT_TIMEOUT) TerminateProcess(shell_process_, 1);
            CloseHandle(shell_process_);
        }
        if (input_ != INVALID_HANDLE_VALUE) CloseHandle(input_);
        SetConsoleCtrlHandler(nullptr, FALSE);
        FreeConsole();
    }

    // Starts the shell on this console with every standard handle invalid,
    // as a pseudo-console may start it.
    void start_shell() {
        std::wstring line = L"\"" + shell_.wstring() + L"\" --tessaloo";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = startup.hStdOutput = startup.hStdError = INVALID_HANDLE_VALUE;
        PROCESS_INFORMATION info{};
        ASSERT_TRUE(CreateProcessW(shell_.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &info))
            << GetLastError();
        CloseHandle(info.hThread);
        shell_process_ = info.hProcess;
    }

    void send(const std::vector<INPUT_RECORD>& records) {
        DWORD written = 0;
        ASSERT_TRUE(WriteConsoleInputW(input_, records.data(), static_cast<DWORD>(records.size()), &written));
        ASSERT_EQ(written, records.size());
    }

    // The shell's exit code, or -1 when it still runs after `ms`.
    int exit_code_within(DWORD ms) {
        if (WaitForSingleObject(shell_process_, ms) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        GetExitCodeProcess(shell_process_, &code);
        return static_cast<int>(code);
    }

    // The characters of this console's screen, row after row.
    static std::string screen_text() {
        HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        if (output == INVALID_HANDLE_VALUE) return {};
        CONSOLE_SCREEN_BUFFER_INFO info{};
        std::string text;
        if (GetConsoleScreenBufferInfo(output, &info)) {
            std::wstring cells(static_cast<std::size_t>(info.dwSize.X) * info.dwSize.Y, L' ');
            DWORD got = 0;
            if (ReadConsoleOutputCharacterW(output, cells.data(), static_cast<DWORD>(cells.size()), COORD{0, 0}, &got))
                for (DWORD i = 0; i < got; ++i) text += cells[i] < 0x80 ? static_cast<char>(cells[i]) : '?';
        }
        CloseHandle(output);
        return text;
    }

    // Whether the console's title holds `part`, looked at until it does or
    // `limit` passes (under wine the shell's prompt marks go by the title).
    static bool title_within(std::wstring_view part, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            wchar_t title[1024] = {};
            GetConsoleTitleW(title, 1024);
            if (std::wstring_view(title).find(part) != std::wstring_view::npos) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    fs::path shell_;
    HANDLE input_ = INVALID_HANDLE_VALUE;
    HANDLE shell_process_ = nullptr;
};

std::vector<INPUT_RECORD> ctrl_c() { return {key(3, 'C', true, LEFT_CTRL_PRESSED), key(3, 'C', false, LEFT_CTRL_PRESSED)}; }

std::vector<INPUT_RECORD> operator+(std::vector<INPUT_RECORD> a, const std::vector<INPUT_RECORD>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// At the prompt Ctrl+C is a key: the line is dropped with status 130.
TEST_F(OwnConsole, typed_lines_reach_the_line_editor_and_the_modes_come_back) {
    struct Case {
        const char* what;
        std::vector<INPUT_RECORD> keys;
        int code;
    };
    const Case cases[] = {
        {"exit 7", typed(L"exit 7\r"), 7},
        {"Ctrl+C on a typed line, then exit", typed(L"exit 5") + ctrl_c() + typed(L"exit\r"), 130},
    };
    for (const Case& c : cases) {
        start_shell();
        EXPECT_EQ(exit_code_within(1000), -1) << c.what << ": the shell ended without a line";
        send(c.keys);
        EXPECT_EQ(exit_code_within(20000), c.code) << c.what;
        DWORD mode = 0;
        ASSERT_TRUE(GetConsoleMode(input_, &mode));
        EXPECT_EQ(mode, kStartInputMode) << c.what << ": 0x" << std::hex << mode;
        CloseHandle(shell_process_);
        shell_process_ = nullptr;
    }
}

// The first process named `name` (any case) that `parent` started, as a
// handle to wait on; null while there is none.
HANDLE child_named(DWORD parent, std::wstring_view name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return nullptr;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    HANDLE found = nullptr;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID != parent) continue;
        if (CompareStringOrdinal(entry.szExeFile, -1, name.data(), static_cast<int>(name.size()), TRUE) != CSTR_EQUAL)
            continue;
        found = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                            entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return found;
}

// Looks again and again for the process until it shows or `limit` passes.
HANDLE wait_for_child(DWORD parent, std::wstring_view name, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (HANDLE found = child_named(parent, name)) return found;
        if (std::chrono::steady_clock::now() >= deadline) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The shell as a test drives it: its process, how keys reach it, when a
// program it started has the console, and its exit code once it ends (-1
// while it runs after the wait).
std::size_t count_of(std::string_view text, std::string_view part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

struct DrivenShell {
    HANDLE process;
    std::function<void(std::string_view)> type;  // '\r' is Enter
    std::function<void()> ctrl_c;
    std::function<bool(HANDLE program)> wait_until_attached;
    std::function<int(DWORD ms)> exit_code_within;
};

// A line runs ping; Ctrl+C must stop ping and leave the shell at its prompt,
// where it runs the next line. Each step waits for what it needs: ping on
// the console before Ctrl+C (a console raises the event only for the
// programs attached to it), ping ended before the next line.
void ctrl_c_stops_ping_and_the_shell_runs_on(const DrivenShell& shell) {
    shell.type("ping -n 100 127.0.0.1\r");  // a second an echo unless stopped
    HANDLE ping = wait_for_child(GetProcessId(shell.process), L"ping.exe", std::chrono::seconds(30));
    ASSERT_NE(ping, nullptr) << "the typed line started no ping";
    if (!shell.wait_until_attached(ping)) {
        TerminateProcess(ping, 1);
        CloseHandle(ping);
        FAIL() << "ping never reached the console";
    }
    shell.ctrl_c();
    const bool stopped = WaitForSingleObject(ping, 30000) == WAIT_OBJECT_0;
    if (!stopped) TerminateProcess(ping, 1);
    CloseHandle(ping);
    EXPECT_TRUE(stopped) << "Ctrl+C did not stop ping";
    EXPECT_EQ(shell.exit_code_within(0), -1) << "Ctrl+C ended the shell";
    shell.type("exit 4\r");
    EXPECT_EQ(shell.exit_code_within(30000), 4) << "the shell did not come back to its prompt after Ctrl+C";
}

// A line runs `cat`, which reads the console; a typed line reaches it, then
// `end` (Ctrl+Z and Enter) ends its input, and the shell takes the next line
// typed at its prompt.
void end_of_input_ends_cat_and_the_shell_runs_on(const DrivenShell& shell, const std::function<void()>& end) {
    shell.type("cat\r");
    HANDLE cat = wait_for_child(GetProcessId(shell.process), L"tessaloo_shell.exe", std::chrono::seconds(30));
    ASSERT_NE(cat, nullptr) << "the typed line started no cat";
    if (!shell.wait_until_attached(cat)) {
        TerminateProcess(cat, 1);
        CloseHandle(cat);
        FAIL() << "cat never reached the console";
    }
    shell.type("abc\r");
    end();
    const bool ended = WaitForSingleObject(cat, 30000) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(cat, 1);
    CloseHandle(cat);
    EXPECT_TRUE(ended) << "Ctrl+Z and Enter did not end cat's input";
    shell.type("exit 4\r");
    EXPECT_EQ(shell.exit_code_within(30000), 4) << "the line typed after cat ended did not run";
}

// A line runs `cat`, which reads the console; a typed line reaches it and
// comes back, then Ctrl+C ends cat in the middle of its next read, and the
// shell takes the next line typed at its prompt.
void ctrl_c_ends_a_read_and_the_shell_runs_on(const DrivenShell& shell,
                                              const std::function<bool(std::string_view)>& shows_twice,
                                              const std::function<bool()>& prompt_back) {
    shell.type("cat\r");
    HANDLE cat = wait_for_child(GetProcessId(shell.process), L"tessaloo_shell.exe", std::chrono::seconds(30));
    ASSERT_NE(cat, nullptr) << "the typed line started no cat";
    if (!shell.wait_until_attached(cat)) {
        TerminateProcess(cat, 1);
        CloseHandle(cat);
        FAIL() << "cat never reached the console";
    }
    shell.type("tessaloo-abc\r");
    const bool echoed = shows_twice("tessaloo-abc");
    shell.ctrl_c();
    const bool stopped = WaitForSingleObject(cat, 30000) == WAIT_OBJECT_0;
    if (!stopped) TerminateProcess(cat, 1);
    CloseHandle(cat);
    EXPECT_TRUE(echoed) << "cat did not write back the typed line";
    EXPECT_TRUE(stopped) << "Ctrl+C did not end cat";
    EXPECT_TRUE(prompt_back()) << "no prompt after cat ended";
    shell.type("exit 4\r");
    EXPECT_EQ(shell.exit_code_within(30000), 4) << "the line typed after Ctrl+C ended cat did not run";
}

// Whether ping has printed into `text`: its lines name the address it
// pings, where the echo of the typed line has "100 " before it.
bool shows_ping_output(std::string_view text) {
    for (std::size_t at = text.find("127.0.0.1"); at != std::string_view::npos; at = text.find("127.0.0.1", at + 1))
        if (at < 4 || text.substr(at - 4, 4) != "100 ") return true;
    return false;
}

// The shell in a pane: a pseudo-console whose output is read all along (its
// host stops when nobody reads), typed into as the pane types. A console
// host that asks where the cursor is (Windows') is told: the top left.
struct PaneShell {
    plat::PaneProcess pane;
    std::thread drain;
    std::thread waiter;
    std::atomic<int> code{-1};
    HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::mutex lock;
    std::condition_variable grew;
    std::string seen;

    explicit PaneShell(plat::PaneProcess opened) : pane(std::move(opened)) {
        drain = std::thread([this] {
            char buffer[4096];
            for (std::size_t n; (n = pane.output.read(buffer, sizeof buffer)) > 0;) {
                std::lock_guard hold(lock);
                if (std::string_view(buffer, n).find("\x1b[6n") != std::string_view::npos)
                    pane.input.write("\x1b[1;1R");
                seen.append(buffer, n);
                grew.notify_all();
            }
        });
        waiter = std::thread([this] {
            code = pane.process.wait();
            SetEvent(ended);
        });
    }
    ~PaneShell() {
        if (WaitForSingleObject(ended, 0) != WAIT_OBJECT_0) plat::wait_pane_job(std::chrono::nanoseconds(0));
        waiter.join();
        pane.console.close();  // ends the output, so the drain returns
        drain.join();
        CloseHandle(ended);
    }
    int exit_code_within(DWORD ms) const { return WaitForSingleObject(ended, ms) == WAIT_OBJECT_0 ? code.load() : -1; }
    // A program that prints has the console.
    bool wait_for_ping_output() {
        std::unique_lock hold(lock);
        return grew.wait_for(hold, std::chrono::seconds(30), [&] { return shows_ping_output(seen); });
    }
};

// Whether the program is among those attached to this process's console,
// looked at until it is or `limit` passes.
bool attached_to_own_console(HANDLE program, std::chrono::seconds limit) {
    const DWORD id = GetProcessId(program);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        DWORD ids[64];
        DWORD n = GetConsoleProcessList(ids, 64);
        for (DWORD i = 0; i < n && i < 64; ++i)
            if (ids[i] == id) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// While a line runs Ctrl+C is a console event: the running program ends, the
// shell stays and comes back to its prompt, in a pane (where Ctrl+C arrives
// as the byte the pane's key writes, 0x03) as on a console of its own (where
// it is a key record).
TEST_F(OwnConsole, ctrl_c_stops_the_running_program_but_not_the_shell) {
    {
        SCOPED_TRACE("in a pane");
        plat::PaneLaunch launch;
        launch.program = core::path_to_utf8(shell_);
        launch.args = {"--tessaloo"};
        auto opened = plat::open_pseudo_console(launch);
        ASSERT_TRUE(opened) << opened.error();
        PaneShell pane(std::move(*opened));
        HANDLE shell = wait_for_child(GetCurrentProcessId(), L"tessaloo_shell.exe", std::chrono::seconds(30));
        ASSERT_NE(shell, nullptr) << "the pane's shell did not start";
        ctrl_c_stops_ping_and_the_shell_runs_on({shell, [&](std::string_view text) { pane.pane.input.write(text); },
                                                 [&] { pane.pane.input.write("\x03"); },
                                                 [&](HANDLE) { return pane.wait_for_ping_output(); },
                                                 [&](DWORD ms) { return pane.exit_code_within(ms); }});
        CloseHandle(shell);
    }
    // The pane's start gave this process the normal Ctrl+C handling back.
    SetConsoleCtrlHandler(nullptr, TRUE);
    {
        SCOPED_TRACE("on a console of its own");
        start_shell();
        ctrl_c_stops_ping_and_the_shell_runs_on(
            {shell_process_, [&](std::string_view text) { send(typed(std::wstring(text.begin(), text.end()))); },
             [&] { send(ctrl_c()); },
             [](HANDLE program) { return attached_to_own_console(program, std::chrono::seconds(30)); },
             [&](DWORD ms) { return exit_code_within(ms); }});
    }
}

TEST_F(OwnConsole, ctrl_z_and_enter_end_a_read) {
    start_shell();
    end_of_input_ends_cat_and_the_shell_runs_on(
        {shell_process_, [&](std::string_view text) { send(typed(std::wstring(text.begin(), text.end()))); },
         [&] { send(ctrl_c()); },
         [](HANDLE program) { return attached_to_own_console(program, std::chrono::seconds(30)); },
         [&](DWORD ms) { return exit_code_within(ms); }},
        [&] {
            send(std::vector<INPUT_RECORD>{key(0x1a, 'Z', true, LEFT_CTRL_PRESSED), key(0x1a, 'Z', false, LEFT_CTRL_PRESSED)} +
                 typed(L"\r"));
        });
}

// Ctrl+C in the middle of cat's read of a line: the shell takes the next
// line typed at its prompt, in a pane and on a console of its own.
TEST_F(OwnConsole, ctrl_c_ending_a_read_leaves_the_shell_taking_lines) {
    {
        SCOPED_TRACE("in a pane");
        plat::PaneLaunch launch;
        launch.program = core::path_to_utf8(shell_);
        launch.args = {"--tessaloo"};
        auto opened = plat::open_pseudo_console(launch);
        ASSERT_TRUE(opened) << opened.error();
        PaneShell pane(std::move(*opened));
        HANDLE shell = wait_for_child(GetCurrentProcessId(), L"tessaloo_shell.exe", std::chrono::seconds(30));
        ASSERT_NE(shell, nullptr) << "the pane's shell did not start";
        auto shows = [&](std::string_view text, std::size_t times) {
            std::unique_lock hold(pane.lock);
            return pane.grew.wait_for(hold, std::chrono::seconds(30), [&] { return count_of(pane.seen, text) >= times; });
        };
        auto shows_twice = [&](std::string_view text) { return shows(text, 2); };
        ctrl_c_ends_a_read_and_the_shell_runs_on({shell, [&](std::string_view text) { pane.pane.input.write(text); },
                                                  [&] { pane.pane.input.write("\x03"); },
                                                  [&](HANDLE) { return shows("133;C;", 1); },
                                                  [&](DWORD ms) { return pane.exit_code_within(ms); }},
                                                 shows_twice, [&] { return shows_twice("133;A;"); });
        CloseHandle(shell);
    }
    SetConsoleCtrlHandler(nullptr, TRUE);
    {
        SCOPED_TRACE("on a console of its own");
        start_shell();
        auto shows_twice = [&](std::string_view text) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (count_of(screen_text(), text) < 2) {
                if (std::chrono::steady_clock::now() >= deadline) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return true;
        };
        ctrl_c_ends_a_read_and_the_shell_runs_on(
            {shell_process_, [&](std::string_view text) { send(typed(std::wstring(text.begin(), text.end()))); },
             [&] { send(ctrl_c()); },
             [](HANDLE program) { return attached_to_own_console(program, std::chrono::seconds(30)); },
             [&](DWORD ms) { return exit_code_within(ms); }},
            shows_twice, [&] { return title_within(L"133;A;", std::chrono::seconds(30)); });
    }
}

}  // namespace
