#include "app/keys.h"

namespace app {

namespace {

constexpr char esc = '\x1b';

std::string named_key_bytes(plat::KeyCode key, KeyModifiers mods, bool app_cursor_keys) {
    using plat::KeyCode;
    const bool ctrl_only = mods.control && !mods.alt;
    auto arrow = [&](char letter) { return std::string{esc, app_cursor_keys ? 'O' : '[', letter}; };
    switch (key) {
        case KeyCode::Enter: return "\r";
        case KeyCode::Backspace: return "\x7f";
        case KeyCode::Tab: return mods.shift ? std::string{esc, '[', 'Z'} : std::string("\t");
        case KeyCode::Escape: return std::string(1, esc);
        case KeyCode::Space: return ctrl_only ? std::string(1, '\0') : std::string(" ");
        case KeyCode::Up: return arrow('A');
        case KeyCode::Down: return arrow('B');
        case KeyCode::Right: return arrow('C');
        case KeyCode::Left: return arrow('D');
        case KeyCode::Home: return "\x1b[H";
        case KeyCode::End: return "\x1b[F";
        case KeyCode::Insert: return "\x1b[2~";
        case KeyCode::Delete: return "\x1b[3~";
        case KeyCode::PageUp: return "\x1b[5~";
        case KeyCode::PageDown: return "\x1b[6~";
    }
    return {};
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
    std::string bytes = std::holds_alternative<plat::KeyCode>(key)
                            ? named_key_bytes(std::get<plat::KeyCode>(key), mods, app_cursor_keys)
                            : text_bytes(std::get<std::string>(key), mods);
    if (!bytes.empty() && mods.alt && !mods.control) bytes.insert(bytes.begin(), esc);
    return bytes;
}

}  // namespace app
