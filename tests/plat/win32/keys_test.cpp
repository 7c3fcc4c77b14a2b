// Key presses as the event loop turns them into events on this system: the
// layout's own character for Ctrl or Alt shortcuts (ToUnicodeEx), AltGr
// left to the character messages, and input method results as text.

#include <gtest/gtest.h>
#include <windows.h>
#include <imm.h>

#include <string>
#include <vector>

#include "plat/dispatch.h"
#include "plat/window.h"
#include "plat/win32/window_state.h"
#include "tests/plat/win32/wine.h"

namespace {

struct Seen {
    std::vector<std::string> texts;
    std::vector<plat::KeyCode> keys;
};

// Holds the given keys down for this thread while the test runs.
struct HeldKeys {
    BYTE saved[256] = {};
    explicit HeldKeys(std::initializer_list<int> keys) {
        GetKeyboardState(saved);
        BYTE state[256] = {};
        for (int vk : keys) state[vk] = 0x80;
        SetKeyboardState(state);
    }
    ~HeldKeys() { SetKeyboardState(saved); }
};

class KeyEvents : public ::testing::Test {
protected:
    void SetUp() override {
        plat::install_app_handler([this](const plat::WindowEvent& e) {
            if (auto* in = std::get_if<plat::ev::Input>(&e)) {
                if (auto* text = std::get_if<std::string>(&in->value)) seen_.texts.push_back(*text);
                if (auto* key = std::get_if<plat::KeyCode>(&in->value)) seen_.keys.push_back(*key);
            }
            return plat::LoopControl::wait();
        });
    }
    void TearDown() override { plat::drop_app_handler(); }

    // A WM_KEYDOWN as it reaches the loop; true when it goes on to be translated.
    bool press(WPARAM vk, UINT message = WM_KEYDOWN) {
        MSG msg{};
        msg.message = message;
        msg.wParam = vk;
        msg.lParam = 1 | (static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(vk), MAPVK_VK_TO_VSC)) << 16);
        return plat::win32::map_key_down(msg);
    }

    Seen seen_;
};

TEST_F(KeyEvents, shortcuts_give_the_layouts_plain_character) {
    struct Case {
        const char* what;
        std::initializer_list<int> held;
        WPARAM vk;
        UINT message;
        bool translated;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"Ctrl+A", {VK_CONTROL}, 'A', WM_KEYDOWN, false, {"a"}},
        {"Ctrl+Shift+A", {VK_CONTROL, VK_SHIFT}, 'A', WM_KEYDOWN, false, {"A"}},
        {"Alt+1", {VK_MENU}, '1', WM_SYSKEYDOWN, false, {"1"}},
        {"Ctrl+Shift+2", {VK_CONTROL, VK_SHIFT}, '2', WM_KEYDOWN, false, {"@"}},  // the US layout's shifted 2
        {"AltGr+Q (Ctrl+Alt)", {VK_CONTROL, VK_MENU}, 'Q', WM_KEYDOWN, true, {}},
        {"plain A", {}, 'A', WM_KEYDOWN, true, {}},
        {"Alt+F4", {VK_MENU}, VK_F4, WM_SYSKEYDOWN, true, {}},
        {"Shift alone", {VK_SHIFT}, VK_SHIFT, WM_KEYDOWN, false, {}},
    };
    for (const Case& c : cases) {
        seen_ = {};
        HeldKeys held(c.held);
        EXPECT_EQ(press(c.vk, c.message), c.translated) << c.what;
        EXPECT_EQ(seen_.texts, c.texts) << c.what;
        EXPECT_TRUE(seen_.keys.empty()) << c.what;
    }
}

TEST_F(KeyEvents, named_keys_are_key_codes) {
    HeldKeys held({VK_CONTROL});
    for (auto [vk, code] : {std::pair{VK_RETURN, plat::KeyCode::Enter}, {VK_BACK, plat::KeyCode::Backspace},
                            {VK_PRIOR, plat::KeyCode::PageUp}, {VK_DELETE, plat::KeyCode::Delete},
                            {VK_F2, plat::KeyCode::F2}}) {
        seen_ = {};
        EXPECT_FALSE(press(static_cast<WPARAM>(vk)));
        EXPECT_EQ(seen_.keys, std::vector<plat::KeyCode>{code});
    }
}

// With a layout that has AltGr characters, Ctrl+Alt+Q goes on to the
// character messages, which bring the layout's '@'.
TEST_F(KeyEvents, altgr_text_arrives_through_the_character_message) {
    HKL german = LoadKeyboardLayoutW(L"00000407", KLF_NOTELLSHELL);
    if (!german) GTEST_SKIP() << "the German keyboard layout cannot be loaded here";
    BYTE state[256] = {};
    state[VK_CONTROL] = state[VK_MENU] = state[VK_LCONTROL] = state[VK_RMENU] = 0x80;
    wchar_t buffer[8] = {};
    int n = ToUnicodeEx('Q', MapVirtualKeyExW('Q', MAPVK_VK_TO_VSC, german), state, buffer, 8, 0, german);
    if (n != 1 || buffer[0] != L'@') {
        ASSERT_TRUE(running_under_wine()) << "the German layout gives no '@' for AltGr+Q";
        GTEST_SKIP() << "wine's German layout gives no AltGr characters (its layouts follow the X server's keymap)";
    }

    HWND window = plat::win32::hwnd_of(plat::create_main_window("tessaloo-keys-test", 320, 200, 100, 100, false).window);
    ASSERT_NE(window, nullptr);
    HeldKeys held({VK_CONTROL, VK_MENU, VK_LCONTROL, VK_RMENU});
    MSG msg{};
    msg.hwnd = window;
    msg.message = WM_KEYDOWN;
    msg.wParam = 'Q';
    msg.lParam = 1 | (static_cast<LPARAM>(MapVirtualKeyExW('Q', MAPVK_VK_TO_VSC, german)) << 16);
    ASSERT_TRUE(plat::win32::map_key_down(msg));
    // What TranslateMessage makes of it with that layout.
    PostMessageW(window, WM_CHAR, buffer[0], msg.lParam);
    for (MSG queued; PeekMessageW(&queued, window, 0, 0, PM_REMOVE);) DispatchMessageW(&queued);
    EXPECT_EQ(seen_.texts, std::vector<std::string>{"@"});
    DestroyWindow(window);
    UnloadKeyboardLayout(german);
}

// AltGr is Ctrl and Alt together (the left Ctrl the system adds and the
// right Alt). Each AltGr key of a German layout, by its scan code, goes on
// to the character messages rather than becoming a shortcut, and the
// character the layout gives it there becomes the text. (That the layout's
// own table gives these characters is the previous test's: wine's layouts
// follow the X server's keymap.)
TEST_F(KeyEvents, altgr_keys_of_a_german_layout_go_on_to_their_characters) {
    HWND window = plat::win32::hwnd_of(plat::create_main_window("tessaloo-altgr-test", 320, 200, 100, 100, false).window);
    ASSERT_NE(window, nullptr);
    struct Case {
        const char* what;
        WPARAM vk;
        UINT scan;  // of the key on a German keyboard
        wchar_t character;
        const char* text;
    };
    const Case cases[] = {
        {"AltGr+Q", 'Q', 0x10, L'@', "@"},
        {"AltGr+E", 'E', 0x12, 0x20AC, "\xE2\x82\xAC"},
        {"AltGr+7", '7', 0x08, L'{', "{"},
        {"AltGr+8", '8', 0x09, L'[', "["},
        {"AltGr+\xC3\x9F", VK_OEM_4, 0x0C, L'\\', "\\"},
        {"AltGr++", VK_OEM_PLUS, 0x1B, L'~', "~"},
        {"AltGr+<", VK_OEM_102, 0x56, L'|', "|"},
        {"AltGr+M", 'M', 0x32, 0xB5, "\xC2\xB5"},
    };
    HeldKeys held({VK_CONTROL, VK_MENU, VK_LCONTROL, VK_RMENU});
    for (const Case& c : cases) {
        seen_ = {};
        MSG msg{};
        msg.hwnd = window;
        msg.message = WM_KEYDOWN;
        msg.wParam = c.vk;
        msg.lParam = 1 | static_cast<LPARAM>(c.scan) << 16;
        EXPECT_TRUE(plat::win32::map_key_down(msg)) << c.what << " was not left to the character messages";
        EXPECT_TRUE(seen_.texts.empty()) << c.what << " became a shortcut";
        EXPECT_TRUE(seen_.keys.empty()) << c.what;
        PostMessageW(window, WM_CHAR, c.character, msg.lParam);
        for (MSG queued; PeekMessageW(&queued, window, 0, 0, PM_REMOVE);) DispatchMessageW(&queued);
        EXPECT_EQ(seen_.texts, std::vector<std::string>{c.text}) << c.what;
    }
    // Ctrl alone with the same key is the shortcut of its letter.
    seen_ = {};
    HeldKeys ctrl({VK_CONTROL, VK_LCONTROL});
    MSG msg{};
    msg.hwnd = window;
    msg.message = WM_KEYDOWN;
    msg.wParam = 'Q';
    msg.lParam = 1 | static_cast<LPARAM>(0x10) << 16;
    EXPECT_FALSE(plat::win32::map_key_down(msg));
    EXPECT_EQ(seen_.texts, std::vector<std::string>{"q"});
    DestroyWindow(window);
}

// A finished composition reaches the window as its result string, control
// characters left out.
TEST_F(KeyEvents, an_input_method_result_becomes_text) {
    HWND window = plat::win32::hwnd_of(plat::create_main_window("tessaloo-ime-test", 320, 200, 100, 100, false).window);
    ASSERT_NE(window, nullptr);
    HIMC context = ImmGetContext(window);
    if (!context) {
        DestroyWindow(window);
        GTEST_SKIP() << "no input method context for windows here";
    }
    std::wstring composed = L"\u65E5\u672C\n\u8A9E";
    BOOL set = ImmSetCompositionStringW(context, SCS_SETSTR, composed.data(),
                                        static_cast<DWORD>(composed.size() * sizeof(wchar_t)), nullptr, 0);
    BOOL done = set && ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
    for (MSG queued; PeekMessageW(&queued, window, 0, 0, PM_REMOVE);) DispatchMessageW(&queued);
    ImmReleaseContext(window, context);
    DestroyWindow(window);
    if (!done || seen_.texts.empty()) {
        ASSERT_TRUE(running_under_wine()) << "the input method did not complete a set composition";
        GTEST_SKIP() << "wine's input method does not complete a set composition";
    }
    EXPECT_EQ(seen_.texts, std::vector<std::string>{"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"});
}

}  // namespace
