#include "app/keys.h"

#include <gtest/gtest.h>

using plat::KeyCode;

namespace {

struct Case {
    std::variant<KeyCode, std::string> key;
    app::KeyModifiers mods;
    bool app_cursor;
    std::string bytes;
};

std::string shown(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) out += (c < 0x20 || c >= 0x7f) ? "\\x" + std::to_string(c) : std::string(1, c);
    return out;
}

}  // namespace

TEST(KeyEncoding, named_keys_text_and_modifiers) {
    const app::KeyModifiers none, shift{true, false, false}, ctrl{false, true, false}, alt{false, false, true},
        ctrl_alt{false, true, true}, ctrl_shift{true, true, false};
    const Case cases[] = {
        {KeyCode::Enter, none, false, "\r"},
        {KeyCode::Enter, shift, false, "\x1b\r"},
        {KeyCode::Enter, {true, false, true}, false, "\x1b\r"},  // no Alt prefix on Shift+Enter
        {KeyCode::Enter, ctrl_shift, false, "\r"},
        {KeyCode::Backspace, alt, false, "\x1b\x7f"},
        {KeyCode::Tab, none, false, "\t"},
        {KeyCode::Tab, shift, false, "\x1b[Z"},
        {KeyCode::Space, ctrl, false, std::string(1, '\0')},
        {KeyCode::Space, ctrl_alt, false, " "},
        {KeyCode::Up, none, false, "\x1b[A"},
        {KeyCode::Up, none, true, "\x1bOA"},
        {KeyCode::Left, none, true, "\x1bOD"},
        {KeyCode::Up, alt, false, "\x1b\x1b[A"},
        {KeyCode::Home, none, true, "\x1b[H"},
        {KeyCode::End, none, true, "\x1b[F"},
        {KeyCode::Delete, none, false, "\x1b[3~"},
        {KeyCode::PageDown, none, false, "\x1b[6~"},
        {std::string("c"), ctrl, false, "\x03"},
        {std::string("C"), ctrl, false, "\x03"},
        {std::string("["), ctrl, false, "\x1b"},
        {std::string("\\"), ctrl, false, "\x1c"},
        {std::string("]"), ctrl, false, "\x1d"},
        {std::string("^"), ctrl, false, "\x1e"},
        {std::string("_"), ctrl, false, "\x1f"},
        {std::string("`"), ctrl, false, "`"},
        {std::string("@"), ctrl, false, std::string(1, '\0')},
        {std::string("1"), ctrl, false, "1"},
        {std::string("ab"), ctrl, false, "\x01"},
        {std::string("x"), alt, false, "\x1bx"},
        {std::string("x"), ctrl_alt, false, "x"},
        {std::string("\xc3\xa9"), ctrl, false, "\xc3\xa9"},
        {std::string(""), alt, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(app::encode_key(c.key, c.mods, c.app_cursor)), shown(c.bytes))
            << "key " << (c.key.index() == 0 ? std::to_string(int(std::get<0>(c.key))) : std::get<1>(c.key));
}
