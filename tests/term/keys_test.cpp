/*
 * Checks the bytes that encode_key gives for a named key or typed text under modifiers and
 * cursor-key mode. One table picks out single rules and exceptions; the other crosses the cursor,
 * editing and function keys with the modifier combinations. Both sides of each comparison pass
 * through shown(), so control bytes stay readable when a case fails.
 */
#include "term/keys.h"

#include <gtest/gtest.h>

using plat::KeyCode;

namespace {

// The key is either a named key or the text it typed, and the two follow different rules under
// Ctrl and Alt.
struct Case {
    std::variant<KeyCode, std::string> key;
    term::KeyModifiers mods;
    bool app_cursor;
    std::string bytes;
};

// Makes control and non-ASCII bytes printable. Reading them as unsigned char keeps 0xc3 at 195
// instead of a negative number.
std::string shown(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) out += (c < 0x20 || c >= 0x7f) ? "\\x" + std::to_string(c) : std::string(1, c);
    return out;
}

}  // namespace

TEST(KeyEncoding, named_keys_text_and_modifiers) {
    // The flags stand in the order Shift, Ctrl, Alt, which the bare braces in both tables rely on.
    const term::KeyModifiers none, shift{true, false, false}, ctrl{false, true, false}, alt{false, false, true},
        ctrl_alt{false, true, true}, ctrl_shift{true, true, false};
    // Ctrl turns letters of either case into 1 to 26, so "c" and "C" both give 3, and text of
    // several characters uses its first. "`", "1" and non-ASCII text pass unchanged. Ctrl+Alt
    // leaves text as it is, since AltGr arrives that way on Windows. Alt puts ESC before text, but
    // empty text sends nothing, not a lone ESC. The NUL cases build their string by length because
    // the literal "\0" would convert to an empty one.
    const Case cases[] = {
        {KeyCode::Enter, none, false, "\r"},
        {KeyCode::Enter, shift, false, "\x1b\r"},
        {KeyCode::Enter, {true, false, true}, false, "\x1b\r"},  // no Alt prefix on Shift+Enter
        {KeyCode::Enter, ctrl_shift, false, "\r"},
        {KeyCode::Backspace, alt, false, "\x1b\x7f"},
        {KeyCode::Backspace, ctrl, false, "\x08"},
        {KeyCode::Backspace, {false, true, true}, false, "\x08"},
        {KeyCode::Tab, none, false, "\t"},
        {KeyCode::Tab, shift, false, "\x1b[Z"},
        {KeyCode::Space, ctrl, false, std::string(1, '\0')},
        {KeyCode::Space, ctrl_alt, false, " "},
        {KeyCode::Up, none, false, "\x1b[A"},
        {KeyCode::Up, none, true, "\x1bOA"},
        {KeyCode::Left, none, true, "\x1bOD"},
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
    // Index 0 of the variant is the named key, printed as its number; otherwise the text itself is
    // printed.
    for (const Case& c : cases)
        EXPECT_EQ(shown(term::encode_key(c.key, c.mods, c.app_cursor)), shown(c.bytes))
            << "key " << (c.key.index() == 0 ? std::to_string(int(std::get<0>(c.key))) : std::get<1>(c.key));
}

// The cursor, editing and function keys: unmodified in both cursor-key
// modes, then with each of the seven modifier combinations as the
// parameter 1 + Shift + 2 Alt + 4 Ctrl.
TEST(KeyEncoding, function_and_cursor_keys_carry_modifiers) {
    // The modified form is split around the place of the parameter: Ctrl+Up is "\x1b[1;" then '5'
    // then "A".
    struct Key {
        KeyCode key;
        std::string plain, application, modified_prefix, modified_final;
    };
    // Only the four arrows change with the cursor-key mode. F1 to F4 begin with "\x1bO" when plain
    // but take the "\x1b[1;" form once modified, while the "~" keys keep their own number:
    // Shift+Delete is "\x1b[3;2~".
    const Key keys[] = {
        {KeyCode::Up, "\x1b[A", "\x1bOA", "\x1b[1;", "A"},
        {KeyCode::Down, "\x1b[B", "\x1bOB", "\x1b[1;", "B"},
        {KeyCode::Right, "\x1b[C", "\x1bOC", "\x1b[1;", "C"},
        {KeyCode::Left, "\x1b[D", "\x1bOD", "\x1b[1;", "D"},
        {KeyCode::Home, "\x1b[H", "\x1b[H", "\x1b[1;", "H"},
        {KeyCode::End, "\x1b[F", "\x1b[F", "\x1b[1;", "F"},
        {KeyCode::Insert, "\x1b[2~", "\x1b[2~", "\x1b[2;", "~"},
        {KeyCode::Delete, "\x1b[3~", "\x1b[3~", "\x1b[3;", "~"},
        {KeyCode::PageUp, "\x1b[5~", "\x1b[5~", "\x1b[5;", "~"},
        {KeyCode::PageDown, "\x1b[6~", "\x1b[6~", "\x1b[6;", "~"},
        {KeyCode::F1, "\x1bOP", "\x1bOP", "\x1b[1;", "P"},
        {KeyCode::F2, "\x1bOQ", "\x1bOQ", "\x1b[1;", "Q"},
        {KeyCode::F3, "\x1bOR", "\x1bOR", "\x1b[1;", "R"},
        {KeyCode::F4, "\x1bOS", "\x1bOS", "\x1b[1;", "S"},
        {KeyCode::F5, "\x1b[15~", "\x1b[15~", "\x1b[15;", "~"},
        {KeyCode::F6, "\x1b[17~", "\x1b[17~", "\x1b[17;", "~"},
        {KeyCode::F7, "\x1b[18~", "\x1b[18~", "\x1b[18;", "~"},
        {KeyCode::F8, "\x1b[19~", "\x1b[19~", "\x1b[19;", "~"},
        {KeyCode::F9, "\x1b[20~", "\x1b[20~", "\x1b[20;", "~"},
        {KeyCode::F10, "\x1b[21~", "\x1b[21~", "\x1b[21;", "~"},
        {KeyCode::F11, "\x1b[23~", "\x1b[23~", "\x1b[23;", "~"},
        {KeyCode::F12, "\x1b[24~", "\x1b[24~", "\x1b[24;", "~"},
    };
    struct Combination {
        term::KeyModifiers mods;
        char parameter;
    };
    // Shift+Alt, for example, is 1 + 1 + 2 = 4.
    const Combination combinations[] = {
        {{true, false, false}, '2'}, {{false, false, true}, '3'}, {{true, false, true}, '4'},
        {{false, true, false}, '5'}, {{true, true, false}, '6'}, {{false, true, true}, '7'},
        {{true, true, true}, '8'},
    };
    for (const Key& k : keys) {
        const std::string name = "key " + std::to_string(int(k.key));
        EXPECT_EQ(shown(term::encode_key(k.key, {}, false)), shown(k.plain)) << name;
        EXPECT_EQ(shown(term::encode_key(k.key, {}, true)), shown(k.application)) << name;
        for (const Combination& c : combinations) {
            const std::string expected = k.modified_prefix + c.parameter + k.modified_final;
            // A modifier overrides the cursor-key mode, so both modes must give the same bytes.
            for (bool application : {false, true})
                EXPECT_EQ(shown(term::encode_key(k.key, c.mods, application)), shown(expected))
                    << name << " parameter " << c.parameter << (application ? " application" : "");
        }
    }
}
