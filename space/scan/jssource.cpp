#include "space/scan/jssource.h"

#include <algorithm>
#include <array>

namespace scan {

namespace {

constexpr std::size_t npos = std::string_view::npos;

constexpr std::array<bool, 256> kWordBytes = [] {
    std::array<bool, 256> word{};
    for (int c = 0; c < 256; ++c)
        word[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
                  c >= 0x80;
    return word;
}();

bool is_word_byte(char c) { return kWordBytes[static_cast<unsigned char>(c)]; }

// Words after which a "/" starts a regular expression, not a division.
constexpr std::array<std::string_view, 14> kBeforeExpression = {
    "return", "typeof", "instanceof", "in", "of", "new", "delete", "void", "throw", "case", "do", "else", "yield",
    "await"};

bool regex_may_follow(const ScriptToken& last) {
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
        while (i < size && !sink_.done(i)) {
            const char c = text_[i];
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
                i = end == npos ? size : end;
            } else if (c == '/' && i + 1 < size && text_[i + 1] == '*') {
                const std::size_t end = text_.find("*/", i + 2);
                const std::size_t stop = end == npos ? size : end + 2;
                count_lines(i, stop);
                i = stop;
            } else if (c == '/' && regex_may_follow(last_)) {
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
    void add(ScriptTokenKind kind, std::size_t from, std::size_t to, std::uint64_t line) {
        last_ = {kind, text_.substr(from, to - from), line};
        sink_(last_);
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
        const std::uint64_t first_line = line_;
        std::size_t k = i + 1;
        while (k < text_.size() && text_[k] != quote && text_[k] != '\n') {
            if (text_[k] == '\\' && k + 1 < text_.size()) {
                if (text_[k + 1] == '\n') ++line_;
                ++k;
            }
            ++k;
        }
        if (k >= text_.size() || text_[k] == '\n') return k;
        add(ScriptTokenKind::String, i + 1, k, first_line);
        return k + 1;
    }

    // Skips a substitution's expression from just after its "${".
    std::size_t substitution_end(std::size_t k) {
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
        const std::uint64_t first_line = line_;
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
        const std::size_t end = k < text_.size() ? k : text_.size();
        add(substituted ? ScriptTokenKind::Other : ScriptTokenKind::Template, i + 1, end, first_line);
        return end + 1;
    }

    std::size_t regex_at(std::size_t i) {
        std::size_t k = i + 1;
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
            return i + 1;
        }
        add(ScriptTokenKind::Other, i, k + 1);
        return k + 1;
    }

    std::string_view text_;
    Sink& sink_;
    ScriptToken last_;  // line 0 before the first
    std::uint64_t line_ = 1;
};

// Takes the specifiers of `import … from "x"`, `export … from "x"`,
// `import "x"`, `import("x")` and `require("x")`; a property named "from",
// "import" or "require" (a "." before it) names nothing.
struct SpecifierSink {
    enum Code : std::uint8_t { None, Dot, Open, From, Import, Require, Other };
    std::vector<std::string_view>& out;
    std::size_t last_keyword = 0;  // where the last "from", "import" or "require" of the text ends
    Code third = None, second = None, last = None;  // the tokens before this one, nearest last

    SpecifierSink(std::string_view text, std::vector<std::string_view>& specifiers) : out(specifiers) {
        for (std::string_view word : {"from", "import", "require"})
            for (std::size_t at = text.find(word); at != npos; at = text.find(word, at + 1))
                last_keyword = std::max(last_keyword, at + word.size());
    }

    // Past the last keyword, with a token before that no specifier follows.
    bool done(std::size_t at) const { return at > last_keyword && last == Other; }

    static Code code_of(const ScriptToken& token) {
        const std::string_view text = token.text;
        if (token.kind == ScriptTokenKind::Mark) return text[0] == '.' ? Dot : text[0] == '(' ? Open : Other;
        if (token.kind != ScriptTokenKind::Word || text.size() < 4 || text.size() > 7) return Other;
        if (text == "from") return From;
        if (text == "import") return Import;
        if (text == "require") return Require;
        return Other;
    }

    void operator()(const ScriptToken& token) {
        if (token.is_literal()) {
            const bool named = (last == From || last == Import) && second != Dot;
            const bool called = last == Open && (second == Require || second == Import) && third != Dot;
            if (named || called) out.push_back(token.text);
        }
        third = second;
        second = last;
        last = code_of(token);
    }
};

bool starts_with_lower(std::string_view text, std::size_t at, std::string_view word) {
    if (at + word.size() > text.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
        char c = text[at + k];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[k]) return false;
    }
    return true;
}

std::size_t find_lower(std::string_view text, std::size_t from, std::string_view word) {
    for (std::size_t at = text.find('<', from); at != npos; at = text.find('<', at + 1))
        if (starts_with_lower(text, at, word)) return at;
    return npos;
}

}  // namespace

std::vector<ScriptToken> script_tokens(std::string_view text) {
    struct Keep {
        std::vector<ScriptToken> tokens;
        void operator()(const ScriptToken& token) { tokens.push_back(token); }
        bool done(std::size_t) const { return false; }
    } sink;
    Lexer<Keep>(text, sink).read();
    return std::move(sink.tokens);
}

void script_import_specifiers(std::string_view text, std::vector<std::string_view>& out) {
    SpecifierSink sink(text, out);
    Lexer<SpecifierSink>(text, sink).read();
}

std::string script_elements(std::string_view text) {
    std::string out(text.size(), ' ');
    for (std::size_t k = 0; k < text.size(); ++k)
        if (text[k] == '\n') out[k] = '\n';
    std::size_t from = 0;
    for (;;) {
        const std::size_t open = find_lower(text, from, "<script");
        if (open == npos) break;
        const std::size_t body = text.find('>', open);
        if (body == npos) break;
        std::size_t close = find_lower(text, body, "</script");
        if (close == npos) close = text.size();
        for (std::size_t k = body + 1; k < close; ++k) out[k] = text[k];
        from = close;
    }
    return out;
}

bool is_component_file(std::string_view path) { return path.ends_with(".vue") || path.ends_with(".svelte"); }

}  // namespace scan
