// The shell's console on this system: key records read from a console of the
// test's own become key events, where AltGr (Ctrl and right Alt together)
// types its character and Ctrl alone makes a Ctrl key.

#include "plat/console.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

class ConsoleKeys : public ::testing::Test {
protected:
    void SetUp() override {
        saved_input_ = GetStdHandle(STD_INPUT_HANDLE);
        saved_output_ = GetStdHandle(STD_OUTPUT_HANDLE);
        FreeConsole();
        if (!AllocConsole()) GTEST_SKIP() << "no console can be made here (error " << GetLastError() << ")";
        input_ = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
        output_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(input_, INVALID_HANDLE_VALUE);
        ASSERT_NE(output_, INVALID_HANDLE_VALUE);
        // The new console becomes the standard streams unless they were
        // redirected at the start; then they are pointed at it here.
        DWORD mode = 0;
        if (!GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) ||
            !GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
            redirected_ = true;
            SetStdHandle(STD_INPUT_HANDLE, input_);
            SetStdHandle(STD_OUTPUT_HANDLE, output_);
        }
    }
    void TearDown() override {
        if (redirected_) {
            SetStdHandle(STD_INPUT_HANDLE, saved_input_);
            SetStdHandle(STD_OUTPUT_HANDLE, saved_output_);
        }
        if (input_ != INVALID_HANDLE_VALUE) CloseHandle(input_);
        if (output_ != INVALID_HANDLE_VALUE) CloseHandle(output_);
        FreeConsole();
    }

    void write_key(WORD virtual_key, WORD scan, wchar_t ch, DWORD state) {
        INPUT_RECORD record{};
        record.EventType = KEY_EVENT;
        record.Event.KeyEvent.bKeyDown = TRUE;
        record.Event.KeyEvent.wRepeatCount = 1;
        record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
        record.Event.KeyEvent.wVirtualScanCode = scan;
        record.Event.KeyEvent.uChar.UnicodeChar = ch;
        record.Event.KeyEvent.dwControlKeyState = state;
        DWORD written = 0;
        ASSERT_TRUE(WriteConsoleInputW(input_, &record, 1, &written));
        ASSERT_EQ(written, 1u);
    }

    HANDLE saved_input_ = nullptr, saved_output_ = nullptr;
    bool redirected_ = false;
    HANDLE input_ = INVALID_HANDLE_VALUE, output_ = INVALID_HANDLE_VALUE;
};

TEST_F(ConsoleKeys, altgr_types_its_character_and_ctrl_alone_is_a_ctrl_key) {
    auto console = plat::Console::open();
    ASSERT_TRUE(console) << console.error().message;
    constexpr DWORD altgr = LEFT_CTRL_PRESSED | RIGHT_ALT_PRESSED;
    struct Case {
        const char* what;
        WORD virtual_key, scan;  // the key on a German keyboard
        wchar_t ch;
        DWORD state;
        bool ctrl;
    };
    const Case cases[] = {
        {"AltGr+Q", 'Q', 0x10, L'@', altgr, false},
        {"AltGr+E", 'E', 0x12, 0x20AC, altgr, false},
        {"AltGr+7", '7', 0x08, L'{', altgr, false},
        {"AltGr+<", VK_OEM_102, 0x56, L'|', altgr, false},
        {"right Ctrl and left Alt", 'Q', 0x10, L'@', RIGHT_CTRL_PRESSED | LEFT_ALT_PRESSED, false},
        {"Ctrl+Q", 'Q', 0x10, 0x11, LEFT_CTRL_PRESSED, true},
        {"right Ctrl+Q", 'Q', 0x10, 0x11, RIGHT_CTRL_PRESSED, true},
        {"Q", 'Q', 0x10, L'q', 0, false},
    };
    for (const Case& c : cases) {
        write_key(c.virtual_key, c.scan, c.ch, c.state);
        // The console may put records of its own (focus, menu) before it.
        auto event = (*console)->read_event();
        while (event && event->kind == plat::InputEvent::Kind::Other) event = (*console)->read_event();
        ASSERT_TRUE(event) << c.what << ": " << event.error().message;
        ASSERT_EQ(event->kind, plat::InputEvent::Kind::Key) << c.what;
        EXPECT_TRUE(event->key.down) << c.what;
        EXPECT_EQ(event->key.virtual_key, c.virtual_key) << c.what;
        EXPECT_EQ(event->key.ch, static_cast<char16_t>(c.ch)) << c.what;
        EXPECT_EQ(event->key.ctrl, c.ctrl) << c.what;
    }
    (*console)->restore();
}

}  // namespace
