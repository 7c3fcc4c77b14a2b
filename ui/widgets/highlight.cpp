#include "ui/widgets/highlight.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ui/quorl.h"

namespace quorl {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kCKeywords[] = {
    "if", "else", "for", "while", "do", "switch", "case", "default", "break", "continue", "return",
    "goto", "typedef", "struct", "union", "enum", "static", "const", "extern", "volatile", "inline",
    "sizeof", "class", "public", "private", "protected", "namespace", "template", "typename", "new",
    "delete", "using", "virtual", "override", "auto", "constexpr", "nullptr", "this", "operator", "try",
    "catch", "throw"};
constexpr std::string_view kCTypes[] = {
    "void", "char", "short", "int", "long", "float", "double", "bool", "unsigned", "signed",
    "size_t", "uint8_t", "uint16_t", "uint32_t", "uint64_t", "int8_t", "int16_t", "int32_t", "int64_t", "FILE"};
constexpr std::string_view kScriptKeywords[] = {
    "if", "else", "for", "while", "do", "switch", "case", "default", "break", "continue", "return",
    "function", "const", "let", "var", "new", "class", "extends", "import", "export", "from", "async",
    "await", "try", "catch", "throw", "typeof", "instanceof", "in", "of", "this", "yield", "interface",
    "type", "implements", "public", "private", "readonly", "as"};
constexpr std::string_view kScriptTypes[] = {
    "string", "number", "boolean", "any", "unknown", "never", "void", "Promise", "Array", "Record"};
constexpr std::string_view kPyKeywords[] = {
    "if", "elif", "else", "for", "while", "def", "class", "return", "import", "from", "as", "with",
    "try", "except", "finally", "raise", "lambda", "yield", "pass", "break", "continue", "in", "is",
    "not", "and", "or", "global", "nonlocal", "async", "await", "del", "assert"};
constexpr std::string_view kPyTypes[] = {"int", "float", "str", "bool", "list", "dict", "tuple", "set", "bytes", "self"};
constexpr std::string_view kRsKeywords[] = {
    "fn", "let", "mut", "if", "else", "match", "for", "while", "loop", "return", "struct", "enum",
    "impl", "trait", "pub", "use", "mod", "crate", "self", "Self", "where", "as", "ref", "move", "async",
    "await", "const", "static", "unsafe", "dyn", "in", "break", "continue"};
constexpr std::string_view kRsTypes[] = {
    "i8", "i16", "i32", "i64", "u8", "u16", "u32", "u64", "f32", "f64", "usize", "isize", "bool",
    "char", "str", "String", "Vec", "Option", "Result", "Box"};
constexpr std::string_view kGoKeywords[] = {
    "func", "package", "import", "var", "const", "type", "struct", "interface", "map", "chan", "if",
    "else", "for", "range", "switch", "case", "default", "return", "break", "continue", "go", "defer",
    "select", "fallthrough", "goto"};
constexpr std::string_view kGoTypes[] = {
    "int", "int64", "int32", "uint", "uint64", "float64", "float32", "string", "bool", "byte", "rune", "error"};
constexpr std::string_view kShellKeywords[] = {
    "if", "then", "else", "elif", "fi", "for", "in", "do", "done", "while", "case", "esac", "function",
    "return", "export", "local", "echo", "cd", "sudo", "cmake", "make", "git", "apt", "brew"};

constexpr std::string_view kConstants[] = {"true", "True", "false", "False", "null", "NULL", "None"};

bool is_word_byte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 128;
}
bool starts_word(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 128;
}
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

bool contains(std::span<const std::string_view> list, std::string_view word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

Colour oklch_colour(float l, float c, float h) { return from_oklab(oklch(l, c, h), 1.0f); }

} // namespace

LanguageRules language_rules(std::string_view language) {
    LanguageRules r;
    if (language == "c" || language == "h" || language == "cpp" || language == "c++") {
        r = {"//"sv, kCKeywords, kCTypes, true, true, false, false};
    } else if (language == "js" || language == "ts" || language == "javascript" || language == "typescript") {
        r = {"//"sv, kScriptKeywords, kScriptTypes, true, false, true, false};
    } else if (language == "py" || language == "python") {
        r = {"#"sv, kPyKeywords, kPyTypes, false, false, false, false};
    } else if (language == "rs" || language == "rust") {
        r = {"//"sv, kRsKeywords, kRsTypes, true, false, false, false};
    } else if (language == "go") {
        r = {"//"sv, kGoKeywords, kGoTypes, true, false, true, false};
    } else if (language == "sh" || language == "bash" || language == "shell") {
        r = {"#"sv, kShellKeywords, {}, false, false, false, true};
    }
    return r;
}

SyntaxPalette syntax_palette(bool dark) {
    SyntaxPalette p{};
    p[0] = theme_marker(5);
    p[5] = theme_marker(7);
    p[8] = theme_marker(6);
    if (dark) {
        p[1] = oklch_colour(0.76f, 0.14f, 305);
        p[2] = oklch_colour(0.80f, 0.11f, 195);
        p[3] = oklch_colour(0.80f, 0.13f, 145);
        p[4] = oklch_colour(0.80f, 0.13f, 60);
        p[6] = oklch_colour(0.78f, 0.12f, 250);
        p[7] = oklch_colour(0.76f, 0.12f, 350);
    } else {
        p[1] = oklch_colour(0.52f, 0.20f, 305);
        p[2] = oklch_colour(0.52f, 0.11f, 200);
        p[3] = oklch_colour(0.52f, 0.14f, 150);
        p[4] = oklch_colour(0.58f, 0.16f, 50);
        p[6] = oklch_colour(0.50f, 0.17f, 255);
        p[7] = oklch_colour(0.52f, 0.18f, 355);
    }
    p[9] = p[4];
    return p;
}

SyntaxPalette syntax_palette(const Ctx& ctx) { return syntax_palette(ctx.dark); }

std::size_t tokenize_line(std::string_view line, const LanguageRules& rules, bool json_mode,
                          bool& in_block_comment, std::span<Token> out) {
    std::size_t stored = 0;
    const std::size_t n = line.size();
    auto byte = [&](std::size_t i) -> unsigned char { return i < n ? static_cast<unsigned char>(line[i]) : 0; };
    auto emit = [&](std::size_t start, std::size_t end, TokenKind kind) {
        if (stored < out.size()) out[stored++] = {std::uint32_t(start), std::uint32_t(end - start), kind};
    };
    // A comment carried over from the line above may close at its very first
    // byte; one opened here needs its "/*" first, whose '*' may also close it.
    auto block_comment = [&](std::size_t v, std::size_t search_from) {
        std::size_t close = search_from < n ? line.find("*/", search_from) : std::string_view::npos;
        if (close == std::string_view::npos) {
            emit(v, n, TokenKind::comment);
            return n;
        }
        in_block_comment = false;
        emit(v, close + 2, TokenKind::comment);
        return close + 2;
    };

    std::size_t v = 0;
    while (v < n) {
        const unsigned char c = byte(v);
        if (in_block_comment) {
            v = block_comment(v, v);
            continue;
        }
        if (c == ' ' || c == '\t') {
            std::size_t end = v;
            while (end < n && (line[end] == ' ' || line[end] == '\t')) ++end;
            emit(v, end, TokenKind::plain);
            v = end;
            continue;
        }
        if (rules.line_comment && !rules.line_comment->empty() && line.substr(v).starts_with(*rules.line_comment)) {
            emit(v, n, TokenKind::comment);
            break;
        }
        if (c == '/' && byte(v + 1) == '*' && rules.block_comments) {
            in_block_comment = true;
            v = block_comment(v, v + 1);
            continue;
        }
        if (c == '#' && rules.directives) {
            std::size_t end = v + 1;
            while (end < n && is_word_byte(byte(end))) ++end;
            emit(v, end, TokenKind::directive);
            v = end;
            continue;
        }
        if (c == '"' || c == '\'' || (c == '`' && rules.backtick_strings)) {
            std::size_t end = v + 1;
            while (end < n && byte(end) != c) end += byte(end) == '\\' ? 2 : 1;
            end = end < n ? end + 1 : n;
            std::size_t after = end;
            while (after < n && line[after] == ' ') ++after;
            emit(v, end, json_mode && byte(after) == ':' ? TokenKind::call : TokenKind::string);
            v = end;
            continue;
        }
        if (is_digit(c) || (json_mode && c == '-' && is_digit(byte(v + 1)))) {
            std::size_t end = v + 1;
            while (end < n && (is_word_byte(byte(end)) || line[end] == '.')) ++end;
            emit(v, end, TokenKind::number);
            v = end;
            continue;
        }
        if (starts_word(c)) {
            std::size_t end = v + 1;
            while (end < n && is_word_byte(byte(end))) ++end;
            std::string_view word = line.substr(v, end - v);
            TokenKind kind = TokenKind::plain;
            if (json_mode) {
                kind = TokenKind::constant;
            } else if (contains(rules.keywords, word)) {
                kind = TokenKind::keyword;
            } else if (contains(rules.types, word)) {
                kind = TokenKind::type;
            } else if (contains(kConstants, word)) {
                kind = TokenKind::constant;
            } else {
                std::size_t after = end;
                while (after < n && line[after] == ' ') ++after;
                if (byte(after) == '(') {
                    kind = TokenKind::call;
                } else if (c >= 'A' && c <= 'Z' && word.size() > 1 && !rules.no_capitalised_types) {
                    kind = TokenKind::type;
                }
            }
            emit(v, end, kind);
            v = end;
            continue;
        }
        emit(v, v + 1, TokenKind::punctuation);
        ++v;
    }
    return stored;
}

void paint_code(Ctx& ctx, std::int32_t node, const CodePaint& code) {
    const Node& box = node_at(ctx, node);
    const float text_x = box.x + code.padding + code.gutter_width;
    const float size = code.font_size;

    float face_height = size;
    std::int32_t font = resolve_font(ctx, kFontMono);
    if (font < 0 && !ctx.fonts.empty()) font = 0;
    if (font >= 0) {
        const FontRecord& record = ctx.fonts[std::size_t(font)];
        face_height = (record.ascent - record.descent) * size;
    }
    const float space_width = text_width(ctx, kFontMono, size, " ", false);
    const std::int32_t first = code.first_highlight;
    const std::int32_t last = code.last_highlight < first ? first : code.last_highlight;

    std::vector<Token> tokens(kMaxLineTokens);
    bool in_comment = false;
    std::string_view rest = code.text;
    float line_top = box.y + code.padding;
    for (std::int32_t number = 1;; ++number) {
        std::size_t lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);

        if (first > 0 && number >= first && number <= last)
            fill_rect(ctx, {box.x, line_top - 1, box.w, code.line_height}, {}, code.highlight_colour);
        const float text_top = line_top + (code.line_height - face_height) / 2 - 1;
        if (code.line_numbers) {
            std::string digits = std::to_string(number);
            float w = text_width(ctx, kFontMono, size, digits, false);
            draw_text(ctx, kFontMono, size, text_x - 16 - w, text_top, code.line_number_colour, digits, false);
        }
        std::size_t count = tokenize_line(line, code.rules, code.json_mode, in_comment, tokens);
        float pen = text_x;
        for (std::size_t i = 0; i < count; ++i) {
            std::string_view piece = line.substr(tokens[i].start, tokens[i].length);
            // Only white space runs are skipped: a comment carried over from
            // the line above may start with a tab and must still be drawn.
            const bool blank = tokens[i].kind == TokenKind::plain && (piece[0] == '\t' || piece[0] == ' ');
            if (blank && piece[0] == '\t') {
                pen += 4 * space_width * float(piece.size());
            } else if (blank) {
                pen += text_width(ctx, kFontMono, size, piece, false);
            } else {
                draw_text(ctx, kFontMono, size, pen, text_top, code.palette[std::size_t(tokens[i].kind)], piece, false);
                pen += text_width(ctx, kFontMono, size, piece, false);
            }
        }

        // The view dump reads the lines where they show, and whether the
        // view's width cuts them.
        if (pen > text_x) note_painted_text(ctx, {text_x, line_top, pen - text_x, code.line_height}, line);

        // A final line feed does not start another line.
        if (lf == std::string_view::npos || lf + 1 == rest.size()) break;
        rest.remove_prefix(lf + 1);
        line_top += code.line_height;
    }
}

} // namespace quorl
