/*
 * Finds the modules a script names, and cuts the script parts out of a component's markup. For the
 * first, the lexer feeds SpecifierSink, which judges each literal by the three tokens before it
 * and can tell when no further specifier can follow. For the second, a blank copy as long as the
 * original is filled only inside script elements, so positions and line numbers still hold.
 */
#include "space/scan/jssource.h"

#include <algorithm>

#include "space/scan/jslexer.h"

namespace scan {

namespace {

constexpr std::size_t npos = std::string_view::npos;
using jslex::Lexer;

// Takes the specifiers of `import … from "x"`, `export … from "x"`,
// `import "x"`, `import("x")` and `require("x")`; a property named "from",
// "import" or "require" (a "." before it) names nothing.
struct SpecifierSink {
    enum Code : std::uint8_t { None, Dot, Open, From, Import, Require, Other };
    std::vector<std::string_view>& out;
    std::size_t last_keyword = 0;  // where the last "from", "import" or "require" of the text ends
    Code third = None, second = None, last = None;  // the tokens before this one, nearest last

    // The search is over raw text, so a keyword inside a comment or a longer word counts too. That
    // can only put the end later, never before a real keyword.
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
            // `Array.from("ab")` matches neither test: the token before the literal is "(", and
            // the one before that is `from`, not `require` or `import`.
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
    // `word` must be lower case and begin with "<", as only those positions are tried.
    for (std::size_t at = text.find('<', from); at != npos; at = text.find('<', at + 1))
        if (starts_with_lower(text, at, word)) return at;
    return npos;
}

}  // namespace

void script_import_specifiers(std::string_view text, std::vector<std::string_view>& out) {
    // Adds to what `out` holds, repeats included; the views point into `text` and must not outlive
    // it.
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
        // An element left open runs to the end of the text; the next search then finds nothing and
        // the loop ends.
        if (close == npos) close = text.size();
        for (std::size_t k = body + 1; k < close; ++k) out[k] = text[k];
        from = close;
    }
    return out;
}

bool is_component_file(std::string_view path) { return path.ends_with(".vue") || path.ends_with(".svelte"); }

}  // namespace scan
