#pragma once
// The tokens of a JavaScript or TypeScript source as the language reads
// them: comments skipped, strings and template literals taken whole, a
// regular-expression literal told from a division by what comes before it.
// Words, strings and single punctuation marks only; not a parser.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scan {

enum class ScriptTokenKind : std::uint8_t {
    Word,      // a name, keyword or number
    String,    // a quoted string, `text` its contents without escapes decoded
    Template,  // a template literal without substitutions, `text` its contents
    Other,     // a template literal with substitutions, or a regular expression
    Mark,      // one punctuation character
};

struct ScriptToken {
    std::string_view text;   // inside the text that was read
    std::uint32_t line = 0;  // where it starts, from 1
    ScriptTokenKind kind = ScriptTokenKind::Mark;

    bool is_mark(char c) const { return kind == ScriptTokenKind::Mark && text.size() == 1 && text[0] == c; }
    bool is_word(std::string_view word) const { return kind == ScriptTokenKind::Word && text == word; }
    // A string or a template literal whose whole text is known.
    bool is_literal() const { return kind == ScriptTokenKind::String || kind == ScriptTokenKind::Template; }
};

// Appends the specifiers of `import … from "x"`, `export … from "x"`,
// `import "x"`, `import("x")` and `require("x")` (comments anywhere between);
// a property named "from", "import" or "require" names nothing.
void script_import_specifiers(std::string_view text, std::vector<std::string_view>& out);

// The text with everything outside its <script> elements turned into
// blanks (line feeds kept, so lines keep their numbers): what a Vue or
// Svelte component holds of JavaScript.
std::string script_elements(std::string_view text);

// Whether a file's extension is that of a component whose scripts sit in
// <script> elements (".vue", ".svelte").
bool is_component_file(std::string_view path);

}  // namespace scan
