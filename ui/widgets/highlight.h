// Syntax colouring of code views: a line-based tokenizer shared by every
// language and parametrised by LanguageRules, the palette of token colours,
// and the paint callback that draws code with line numbers and highlighted
// lines. The tokenizer does not parse languages; the only state carried from
// line to line is "inside a block comment".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ui/colour.h"

namespace quorl {

struct Ctx;

// Index into SyntaxPalette.
enum class TokenKind : std::uint8_t {
    plain = 0,     // identifiers of no other kind, white space
    keyword = 1,
    type = 2,
    string = 3,
    number = 4,
    comment = 5,
    call = 6,      // a word followed by '(', or an object key in JSON mode
    directive = 7, // '#' words of the C family
    punctuation = 8,
    constant = 9,  // true, false, null...; every bare word in JSON mode
};
inline constexpr std::size_t kTokenKinds = 10;

// A byte range of one line.
struct Token {
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    TokenKind kind = TokenKind::plain;
    bool operator==(const Token&) const = default;
};

// Tokens of one line beyond this are neither kept nor drawn.
inline constexpr std::size_t kMaxLineTokens = 256;

struct LanguageRules {
    std::optional<std::string_view> line_comment;
    std::span<const std::string_view> keywords; // point at constant tables
    std::span<const std::string_view> types;
    bool block_comments = false;        // "/*" to "*/"
    bool directives = false;            // '#' words
    bool backtick_strings = false;
    bool no_capitalised_types = false;  // when false, a capitalised word is a type
};

using SyntaxPalette = std::array<Colour, kTokenKinds>;

// Rules for a language name, compared byte for byte; unknown names and the
// empty name get rules with no comments, keywords or types.
LanguageRules language_rules(std::string_view language);

// Token colours for the context's theme: entries 0, 5 and 8 are theme colour
// markers, the others fixed colours chosen by the dark flag.
SyntaxPalette syntax_palette(const Ctx& ctx);
SyntaxPalette syntax_palette(bool dark);

// Splits one line (no line feed) into tokens, storing at most out.size() of
// them; returns how many were stored. `in_block_comment` carries over from
// the previous line and is updated for the next; it stays right even when
// tokens were dropped.
std::size_t tokenize_line(std::string_view line, const LanguageRules& rules, bool json_mode,
                          bool& in_block_comment, std::span<Token> out);

// What paint_code draws; made each frame by the code view.
struct CodePaint {
    std::string text;
    LanguageRules rules;
    SyntaxPalette palette{};
    std::int32_t first_highlight = 0; // 1-based; 0 for none
    std::int32_t last_highlight = 0;  // below the first: the first
    float font_size = 13;             // already times the UI scale
    float line_height = 20.8f;
    float gutter_width = 0;
    float padding = 0;
    Colour line_number_colour = 0;
    Colour highlight_colour = 0;
    bool json_mode = false;
    bool line_numbers = false;
};

// Paint callback: draws the code into the node's final rectangle.
void paint_code(Ctx& ctx, std::int32_t node, const CodePaint& code);

} // namespace quorl
