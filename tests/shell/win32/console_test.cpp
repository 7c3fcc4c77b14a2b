// The interactive shell on a real console of the test's own: started with no
// usable standard handles, it finds the console, reads key records written
// into the console's input, keeps running through Ctrl+C, and gives the
// console back with the modes it found.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/path.h"
#include "plat/paths.h"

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

// While a line runs Ctrl+C is a console event: the running program ends, the
// shell stays and comes back to its prompt.
TEST_F(OwnConsole, ctrl_c_stops_the_running_program_but_not_the_shell) {
    start_shell();
    send(typed(L"ping -n 60 127.0.0.1\r"));  // about a minute unless stopped
    Sleep(1500);
    send(ctrl_c());  // processed input is on while a line runs: the console raises the event
    EXPECT_EQ(exit_code_within(1500), -1) << "Ctrl+C ended the shell";
    send(typed(L"exit 4\r"));
    EXPECT_EQ(exit_code_within(20000), 4) << "the shell did not come back to its prompt after Ctrl+C";
}

}  // namespace
