#include "term/keys.h"

#include <optional>

namespace term {

namespace {

constexpr char esc = '\x1b';

// How a key with a modifier is written: CSI 1 ; m letter for the keys that
// end in a letter, CSI n ; m ~ for the numbered ones.
struct KeyForm {
    int number = 0;    // 0: a letter key
    char final = 0;    // the letter, or '~'
    bool ss3 = false;  // unmodified, the letter follows ESC O (F1-F4)
};

std::optional<KeyForm> form_of(plat::KeyCode key) {
    using plat::KeyCode;
    switch (key) {
        case KeyCode::Up: return KeyForm{0, 'A'};
        case KeyCode::Down: return KeyForm{0, 'B'};
        case KeyCode::Right: return KeyForm{0, 'C'};
        case KeyCode::Left: return KeyForm{0, 'D'};
        case KeyCode::Home: return KeyForm{0, 'H'};
        case KeyCode::End: return KeyForm{0, 'F'};
        case KeyCode::Insert: return KeyForm{2, '~'};
        case KeyCode::Delete: return KeyForm{3, '~'};
        case KeyCode::PageUp: return KeyForm{5, '~'};
        case KeyCode::PageDown: return KeyForm{6, '~'};
        case KeyCode::F1: return KeyForm{0, 'P', true};
        case KeyCode::F2: return KeyForm{0, 'Q', true};
        case KeyCode::F3: return KeyForm{0, 'R', true};
        case KeyCode::F4: return KeyForm{0, 'S', true};
        case KeyCode::F5: return KeyForm{15, '~'};
        case KeyCode::F6: return KeyForm{17, '~'};
        case KeyCode::F7: return KeyForm{18, '~'};
        case KeyCode::F8: return KeyForm{19, '~'};
        case KeyCode::F9: return KeyForm{20, '~'};
        case KeyCode::F10: return KeyForm{21, '~'};
        case KeyCode::F11: return KeyForm{23, '~'};
        case KeyCode::F12: return KeyForm{24, '~'};
        default: return std::nullopt;
    }
}

bool is_arrow(plat::KeyCode key) {
    using plat::KeyCode;
    return key == KeyCode::Up || key == KeyCode::Down || key == KeyCode::Left || key == KeyCode::Right;
}

// The cursor, editing and function keys. Any modifier goes into the
// parameter (1 + Shift + 2 Alt + 4 Ctrl), so Alt adds no ESC prefix here.
std::string function_key_bytes(plat::KeyCode key, const KeyForm& form, KeyModifiers mods, bool app_cursor_keys) {
    const int modifier = 1 + (mods.shift ? 1 : 0) + (mods.alt ? 2 : 0) + (mods.control ? 4 : 0);
    std::string out(1, esc);
    if (modifier == 1) {
        const bool ss3 = form.ss3 || (app_cursor_keys && is_arrow(key));
        out += ss3 ? 'O' : '[';
        if (form.number != 0) out += std::to_string(form.number);
    } else {
        out += '[';
        out += std::to_string(form.number != 0 ? form.number : 1);
        out += ';';
        out += std::to_string(modifier);
    }
    out += form.final;
    return out;
}

std::string named_key_bytes(plat::KeyCode key, KeyModifiers mods) {
    using plat::KeyCode;
    const bool ctrl_only = mods.control && !mods.alt;
    switch (key) {
        case KeyCode::Enter: return "\r";
        // Ctrl+Backspace deletes a word in the shells that read it as ^H.
        case KeyCode::Backspace: return mods.control ? "\x08" : "\x7f";
        case KeyCode::Tab: return mods.shift ? std::string{esc, '[', 'Z'} : std::string("\t");
        case KeyCode::Escape: return std::string(1, esc);
        case KeyCode::Space: return ctrl_only ? std::string(1, '\0') : std::string(" ");
        default: return {};
    }
}

std::string text_bytes(const std::string& text, KeyModifiers mods) {
    if (text.empty()) return {};
    if (mods.control && !mods.alt) {
        // Only the first character decides; a multi-byte lead byte is never
        // in the control range, so its UTF-8 bytes pass unchanged.
        unsigned char first = static_cast<unsigned char>(text[0]);
        if (first >= 'a' && first <= 'z') first = static_cast<unsigned char>(first - 'a' + 'A');
        if (first >= 0x40 && first <= 0x5F) return std::string(1, static_cast<char>(first & 0x1F));
    }
    return text;
}

}  // namespace

std::string encode_key(const std::variant<plat::KeyCode, std::string>& key, KeyModifiers mods,
                       bool app_cursor_keys) {
    if (const auto* code = std::get_if<plat::KeyCode>(&key)) {
        // Sent as it is: an Alt prefix would make it a different key.
        if (*code == plat::KeyCode::Enter && mods.shift && !mods.control) return std::string{esc, '\r'};
    }
    if (const auto* code = std::get_if<plat::KeyCode>(&key)) {
        if (auto form = form_of(*code)) return function_key_bytes(*code, *form, mods, app_cursor_keys);
    }
    std::string bytes = std::holds_alternative<plat::KeyCode>(key)
                            ? named_key_bytes(std::get<plat::KeyCode>(key), mods)
                            : text_bytes(std::get<std::string>(key), mods);
    if (!bytes.empty() && mods.alt && !mods.control) bytes.insert(bytes.begin(), esc);
    return bytes;
}

}  // namespace term
