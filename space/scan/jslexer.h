/*
 * Cuts script text into words, marks, strings, templates and other literals and passes them to the
 * caller's sink; blanks and comments give no token. The main loop decides by the byte at hand and
 * leaves quotes, backquotes and regular expressions to helpers that return the offset to go on
 * from. What lasts between tokens is the line number and the last token, which decides whether a
 * "/" divides or opens a regular expression. Tokens are views into the text, so the text must
 * outlive any token the sink keeps.
 */
#pragma once
// The lexer behind jssource.h, for the readers of script files that keep
// their own view of its tokens: `Sink` is called with each token in order
// (`void operator()(const ScriptToken&)`) and asked before each whether it
// has seen enough (`bool done(std::size_t offset) const`).

#include <array>
#include <cstdint>
#include <string_view>

#include "space/scan/jssource.h"

namespace scan::jslex {


// Built at compile time, so testing a byte is one lookup. Bytes from 0x80 up count as word bytes,
// which keeps names with UTF-8 letters in one piece.
inline constexpr std::array<bool, 256> kWordBytes = [] {
    std::array<bool, 256> word{};
    for (int c = 0; c < 256; ++c)
        word[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
                  c >= 0x80;
    return word;
}();

// char may be signed; without the cast a byte above 0x7F could become a negative index.
inline bool is_word_byte(char c) { return kWordBytes[static_cast<unsigned char>(c)]; }

// Words after which a "/" starts a regular expression, not a division.
inline constexpr std::array<std::string_view, 14> kBeforeExpression = {
    "return", "typeof", "instanceof", "in", "of", "new", "delete", "void", "throw", "case", "do", "else", "yield",
    "await"};

// Guesses from the previous token alone. After "return" or "=" a "/" opens an expression; after a
// name, a number (also a Word), a literal or a closing bracket it divides, as in "a / b".
inline bool regex_may_follow(const ScriptToken& last) {
    if (last.line == 0) return true;  // nothing before it
    if (last.kind == ScriptTokenKind::Word) {
        for (std::string_view word : kBeforeExpression)
            if (last.text == word) return true;
        return false;
    }
    if (last.kind != ScriptTokenKind::Mark) return false;
    return !(last.is_mark(')') || last.is_mark(']') || last.is_mark('}'));
}

// Hands each token to `sink` in order.
template <class Sink>
class Lexer {
public:
    Lexer(std::string_view text, Sink& sink) : text_(text), sink_(sink) {}

    void read() {
        std::size_t i = 0;
        const std::size_t size = text_.size();
        // The sink is asked on every round, before blanks and comments as well as before tokens.
        while (i < size && !sink_.done(i)) {
            const char c = text_[i];
            // Digits are word bytes but "." is not, so "3.14" comes out as Word "3", Mark "." and
            // Word "14".
            if (is_word_byte(c)) {
                std::size_t end = i + 1;
                while (end < size && is_word_byte(text_[end])) ++end;
                add(ScriptTokenKind::Word, i, end);
                i = end;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++i;
            } else if (c == '\n') {
                ++line_;
                ++i;
            } else if (c == '/' && i + 1 < size && text_[i + 1] == '/') {
                const std::size_t end = text_.find('\n', i + 2);
                // Stops at the newline, not after it, so that the newline branch counts the line.
                i = end == std::string_view::npos ? size : end;
            } else if (c == '/' && i + 1 < size && text_[i + 1] == '*') {
                const std::size_t end = text_.find("*/", i + 2);
                const std::size_t stop = end == std::string_view::npos ? size : end + 2;
                count_lines(i, stop);
                i = stop;
            } else if (c == '/' && regex_may_follow(last_)) {
                // Comments must be ruled out before this test, or "//" would be read as an empty
                // expression.
                i = regex_at(i);
            } else if (c == '"' || c == '\'') {
                i = string_at(i);
            } else if (c == '`') {
                i = template_at(i);
            } else {
                add(ScriptTokenKind::Mark, i, i + 1);
                ++i;
            }
        }
    }

private:
    [[gnu::always_inline]] void add(ScriptTokenKind kind, std::size_t from, std::size_t to, std::uint32_t line) {
        const ScriptToken token{text_.substr(from, to - from), line, kind};
        sink_(token);
        last_ = token;
    }
    void add(ScriptTokenKind kind, std::size_t from, std::size_t to) { add(kind, from, to, line_); }

    void count_lines(std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            if (text_[k] == '\n') ++line_;
    }

    // A quoted string ends at its quote; one that meets the end of its line
    // first is no string, and gives no token.
    std::size_t string_at(std::size_t i) {
        const char quote = text_[i];
        // Kept because an escaped newline inside the string moves line_ on, while the token
        // belongs to the line of its opening quote.
        const std::uint32_t first_line = line_;
        std::size_t k = i + 1;
        while (k < text_.size() && text_[k] != quote && text_[k] != '\n') {
            if (text_[k] == '\\' && k + 1 < text_.size()) {
                if (text_[k + 1] == '\n') ++line_;
                ++k;
            }
            ++k;
        }
        // Returns the offset of the newline itself, uncounted, so that read() counts it.
        if (k >= text_.size() || text_[k] == '\n') return k;
        add(ScriptTokenKind::String, i + 1, k, first_line);
        return k + 1;
    }

    // Skips a substitution's expression from just after its "${".
    std::size_t substitution_end(std::size_t k) {
        // Starts at 1 for the "${" already passed. In "${f({a: 1})}" the depth goes 1, 2, 1, 0,
        // and the last "}" ends it. Quoted text is stepped over below, so a brace in it doesn't
        // count.
        int depth = 1;
        while (k < text_.size()) {
            const char c = text_[k];
            if (c == '\n') ++line_;
            if (c == '{') ++depth;
            if (c == '}' && --depth == 0) return k + 1;
            if (c == '"' || c == '\'' || c == '`') {
                const char quote = c;
                ++k;
                while (k < text_.size() && text_[k] != quote) {
                    if (text_[k] == '\n') ++line_;
                    if (text_[k] == '\\') ++k;
                    ++k;
                }
            }
            ++k;
        }
        return k;
    }

    std::size_t template_at(std::size_t i) {
        const std::uint32_t first_line = line_;
        bool substituted = false;
        std::size_t k = i + 1;
        while (k < text_.size() && text_[k] != '`') {
            if (text_[k] == '\\' && k + 1 < text_.size()) {
                if (text_[k + 1] == '\n') ++line_;
                k += 2;
            } else if (text_[k] == '$' && k + 1 < text_.size() && text_[k + 1] == '{') {
                substituted = true;
                k = substitution_end(k + 2);
            } else {
                if (text_[k] == '\n') ++line_;
                ++k;
            }
        }
        // An unclosed substitution can leave `k` beyond the text, so the end is clamped before the
        // token is cut. The offset returned may still pass the size, which ends the loop in
        // read().
        const std::size_t end = k < text_.size() ? k : text_.size();
        // Only a template without substitutions has its whole value in the source, so the two get
        // different kinds. Escapes stay as written.
        add(substituted ? ScriptTokenKind::Other : ScriptTokenKind::Template, i + 1, end, first_line);
        return end + 1;
    }

    std::size_t regex_at(std::size_t i) {
        std::size_t k = i + 1;
        // Inside "[...]" a "/" is an ordinary character: "/[/]/" ends at its last slash.
        bool in_class = false;
        while (k < text_.size() && text_[k] != '\n') {
            const char c = text_[k];
            if (c == '\\') {
                k += 2;
                continue;
            }
            if (c == '[') in_class = true;
            if (c == ']') in_class = false;
            if (c == '/' && !in_class) break;
            ++k;
        }
        if (k >= text_.size() || text_[k] == '\n') {
            // Not a regular expression after all: a lone "/".
            add(ScriptTokenKind::Mark, i, i + 1);
            // Only the slash is used up; the bytes scanned after it are read again as ordinary
            // tokens.
            return i + 1;
        }
        add(ScriptTokenKind::Other, i, k + 1);
        // Flags are not part of the token: "/x/g" gives Other "/x/" and then Word "g".
        return k + 1;
    }

    std::string_view text_;
    Sink& sink_;
    ScriptToken last_;  // line 0 before the first
    std::uint32_t line_ = 1;
};

}  // namespace scan::jslex
