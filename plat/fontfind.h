#pragma once
// Font files of the system for the roles the program's own text drawing
// falls back to. Every answer is optional: a system without such a font
// simply has none, and the caller keeps its built-in fonts.

#include <optional>
#include <string>

namespace plat {

enum class FontRole {
    Symbols,       // symbols and dingbats missing from the text fonts
    Chinese,       // CJK ideographs, Simplified Chinese forms first
    Korean,        // Hangul
    Japanese,      // kana and Japanese ideograph forms
    Emoji,         // the system's emoji font
    Monospace,     // the system's terminal font
    Ui,            // the interface font, regular
    UiBold,
    UiItalic,
    UiBoldItalic,
};

// The path of the system's font file for `role`, or nothing when none is
// known. The file may still turn out unreadable or of a kind the caller
// cannot use.
std::optional<std::string> system_font_file(FontRole role);

}  // namespace plat
