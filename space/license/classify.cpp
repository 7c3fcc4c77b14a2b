#include "space/license/classify.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "core/text.h"
#include "space/license/spdx.h"

namespace license {

namespace {

using C = LicenseClass;

bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// No byte is added or dropped, so an offset found in the result also fits the original;
// split_on_word depends on that.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// A word found in U only where no ASCII letter stands before it, so that
// "SUBMITTED" holds no MIT and "REPLACED" no EPL.
bool has(std::string_view u, std::string_view word) {
    // A hit inside a word does not end the search: "SUBMITTED UNDER MIT" still matches at its last
    // word. The right side is not tested, so "GPLV3" holds GPL.
    for (std::size_t at = u.find(word); at != std::string_view::npos; at = u.find(word, at + 1))
        if (at == 0 || !ascii_letter(u[at - 1])) return true;
    return false;
}

bool has_any(std::string_view u, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return has(u, w); });
}

bool starts_any(std::string_view u, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return u.starts_with(w); });
}

Classified is(C c, std::string_view id) { return {c, std::string(id)}; }

// Expects trimmed, upper-cased text. The first matching rule decides, so a narrow name has to
// stand before a wider one that would match it too. A result without an identifier makes
// canonical_license keep the text as written.
Classified classify_plain(std::string_view u) {
    if (u == "UNLICENSED") return is(C::Proprietary, "Proprietary");
    if (has_any(u, {"PROPRIETARY", "COMMERCIAL", "ALL RIGHTS RESERVED"})) return is(C::Proprietary, "Proprietary");
    if (has_any(u, {"AGPL", "AFFERO"})) return is(C::NetworkCopyleft, u.find("1.0") != u.npos ? "AGPL-1.0" : "AGPL-3.0");
    if (has_any(u, {"SSPL", "SERVER SIDE PUBLIC"})) return is(C::NetworkCopyleft, "SSPL-1.0");
    // Stands before the GPL rule because "LESSER GENERAL PUBLIC" also holds "GENERAL PUBLIC". A 3
    // anywhere gives LGPL-3.0; a text without a version becomes LGPL-2.1.
    if (has_any(u, {"LGPL", "LESSER GENERAL", "LIBRARY GENERAL"}))
        return is(C::WeakCopyleft, u.find('3') != u.npos ? "LGPL-3.0" : u.find("2.0") != u.npos ? "LGPL-2.0" : "LGPL-2.1");
    if (has_any(u, {"GPL", "GENERAL PUBLIC"}))
        return is(C::StrongCopyleft, u.find('3') != u.npos ? "GPL-3.0" : u.find('2') != u.npos ? "GPL-2.0" : "GPL");
    if (has_any(u, {"MPL", "MOZILLA"})) return is(C::WeakCopyleft, u.find("1.1") != u.npos ? "MPL-1.1" : "MPL-2.0");
    if (has_any(u, {"EPL", "ECLIPSE PUBLIC"})) return is(C::WeakCopyleft, u.find("1.0") != u.npos ? "EPL-1.0" : "EPL-2.0");
    if (has_any(u, {"CDDL", "EUPL", "CECILL", "OSL-"}) || u.starts_with("MS-RL")) return {C::WeakCopyleft, std::nullopt};
    if (u == "THE UNLICENSE" || u == "UNLICENSE" || u.starts_with("UNLICENSE ")) return is(C::Permissive, "Unlicense");
    if (has(u, "APACHE")) return is(C::Permissive, u.find("1.1") != u.npos ? "Apache-1.1" : "Apache-2.0");
    // Tested before the BSD rule: the 0 is no letter, so has() would find BSD here and give plain
    // "BSD".
    if (u == "0BSD") return is(C::Permissive, "0BSD");
    // FreeBSD's licence names its BSD after a letter.
    if (has(u, "BSD") || has(u, "FREEBSD")) {
        if (has_any(u, {"2-CLAUSE", "SIMPLIFIED", "FREEBSD"})) return is(C::Permissive, "BSD-2-Clause");
        if (has_any(u, {"3-CLAUSE", "NEW", "REVISED"})) return is(C::Permissive, "BSD-3-Clause");
        if (has(u, "4-CLAUSE")) return is(C::Permissive, "BSD-4-Clause");
        return is(C::Permissive, "BSD");
    }
    // Has to precede the MIT rule, which would match as well and drop the "-0".
    if (u == "MIT-0") return is(C::Permissive, "MIT-0");
    if (has(u, "MIT") || u == "X11" || has(u, "EXPAT")) return is(C::Permissive, "MIT");
    if (u == "ISC" || u.starts_with("ISC ")) return is(C::Permissive, "ISC");
    if (has(u, "PUBLIC DOMAIN")) return is(C::Permissive, u.starts_with("CC0") ? "CC0-1.0" : "Public domain");
    if (u.starts_with("CC0")) return is(C::Permissive, "CC0-1.0");
    if (has(u, "PYTHON SOFTWARE FOUNDATION") || u == "PSF" || starts_any(u, {"PSF-", "PYTHON-2"}))
        return is(C::Permissive, "PSF-2.0");
    if (starts_any(u, {"ZLIB", "BSL-1.0", "BOOST", "UNICODE-DFS-2016", "UNICODE-3.0", "WTFPL", "BLUEOAK-1.0.0",
                       "CC-BY-4.0", "CC-BY-3.0", "POSTGRESQL", "NCSA", "ARTISTIC-2.0", "OFL-1.1", "HPND", "UPL-1.0",
                       "CURL", "OPENSSL", "ZPL-2.1", "ZPL-2.0", "W3C", "IJG", "LIBPNG"}))
        return {C::Permissive, std::nullopt};
    // Unknown ranks above Proprietary, so in an expression it wins an AND and loses an OR against
    // a known class.
    return {C::Unknown, std::nullopt};
}

bool has_upper(std::string_view text, std::string_view word) { return upper(text).find(word) != std::string::npos; }

// Alternatives as the canonical text splits them: " OR ", else "/" outside
// a link, else the whole text.
std::vector<std::string_view> alternatives(std::string_view text) {
    // OR is tried first, so "GPL/MIT OR ISC" keeps its slash inside the first piece. The pieces
    // are untrimmed views into the caller's text.
    if (has_upper(text, " OR ")) return split_on_word(text, "OR");
    if (text.find('/') != text.npos && !has_upper(text, "HTTP")) {
        std::vector<std::string_view> pieces;
        std::size_t from = 0;
        for (std::size_t at = text.find('/'); at != text.npos; from = at + 1, at = text.find('/', from))
            pieces.push_back(text.substr(from, at - from));
        pieces.push_back(text.substr(from));
        return pieces;
    }
    return {text};
}

// The expression reader: tokens are "(", ")", the operator words and the
// terms between them; it reads what it can and never fails.
struct Token {
    enum Kind : std::uint8_t { Open, Close, Or, And, With, Term } kind;
    std::string_view text;  // the term's text
};

// Neighbouring words that are no operators form one term: "MIT OR Apache License 2.0" gives "MIT",
// Or, "Apache License 2.0". Terms are views into the text, which has to outlive the tokens.
std::vector<Token> tokens_of(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t term_start = std::string_view::npos, term_end = 0;
    auto end_term = [&] {
        if (term_start != std::string_view::npos) tokens.push_back({Token::Term, text.substr(term_start, term_end - term_start)});
        term_start = std::string_view::npos;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '(' || c == ')') {
            end_term();
            tokens.push_back({c == '(' ? Token::Open : Token::Close, {}});
            ++i;
            continue;
        }
        if (core::is_ascii_space(c)) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !core::is_ascii_space(text[end]) && text[end] != '(' && text[end] != ')') ++end;
        const std::string_view word = text.substr(i, end - i);
        std::optional<Token::Kind> op;
        // OR and AND count in any case, WITH in the two spellings that classify_license also looks
        // for; "With" stays part of a term.
        if (core::ascii_iequals(word, "OR")) op = Token::Or;
        else if (core::ascii_iequals(word, "AND")) op = Token::And;
        else if (word == "WITH" || word == "with") op = Token::With;
        if (op) {
            end_term();
            tokens.push_back({*op, {}});
        } else {
            if (term_start == std::string_view::npos) term_start = i;
            term_end = end;
        }
        i = end;
    }
    end_term();
    return tokens;
}

// Recursive descent over one cursor: expression calls conjunction, then with_term, then primary,
// which calls expression again inside brackets. The deeper call binds tighter. An empty optional
// means that no term was found. The tokens are held by reference and have to outlive the reader.
struct Reader {
    const std::vector<Token>& tokens;
    std::size_t at = 0;

    bool next_is(Token::Kind kind) const { return at < tokens.size() && tokens[at].kind == kind; }

    // A term's own class: a slash list outside a link is a choice.
    static C term_class(std::string_view term) {
        std::vector<std::string_view> options = alternatives(term);
        C freest = C::Unknown;
        bool first = true;
        for (std::string_view option : options) {
            const C c = classify_license(option).license_class;
            if (first || c < freest) freest = c;
            first = false;
        }
        return freest;
    }

    std::optional<C> primary() {
        if (next_is(Token::Open)) {
            ++at;
            std::optional<C> inner = expression();
            // A missing ")" is accepted, so "(MIT" reads as MIT.
            if (next_is(Token::Close)) ++at;
            return inner;
        }
        if (next_is(Token::Term)) return term_class(tokens[at++].text);
        return std::nullopt;
    }

    std::optional<C> with_term() {
        std::optional<C> base = primary();
        while (next_is(Token::With)) {
            ++at;
            // The result is dropped, but the call moves the cursor past the exception's name;
            // otherwise the operator after it would not be seen.
            primary();  // the exception itself reaches nothing further
            if (base && *base == C::StrongCopyleft) base = C::WeakCopyleft;
        }
        return base;
    }

    std::optional<C> conjunction() {
        std::optional<C> strictest = with_term();
        while (next_is(Token::And)) {
            ++at;
            // "MIT AND GPL-3.0" is max(1, 3) = 3. A dangling AND adds nothing, so "MIT AND" stays
            // 1.
            if (std::optional<C> part = with_term()) strictest = strictest ? std::max(*strictest, *part) : *part;
        }
        return strictest;
    }

    std::optional<C> expression() {
        std::optional<C> freest = conjunction();
        while (next_is(Token::Or)) {
            ++at;
            // AND is folded before OR sees it: "MIT OR GPL-3.0 AND MPL-2.0" is min(1, max(3, 2)) =
            // 1.
            if (std::optional<C> option = conjunction()) freest = freest ? std::min(*freest, *option) : *option;
        }
        return freest;
    }
};

}  // namespace

std::vector<std::string_view> split_on_word(std::string_view text, std::string_view word) {
    // The blanks belong to the needle, so a word at either end of the text or next to a tab does
    // not split it.
    const std::string needle = " " + upper(word) + " ";
    const std::string u = upper(text);
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    for (std::size_t at = u.find(needle); at != std::string::npos; at = u.find(needle, from)) {
        pieces.push_back(text.substr(from, at - from));
        from = at + needle.size();
    }
    pieces.push_back(text.substr(from));
    return pieces;
}

bool license_name_less(std::string_view a, std::string_view b) { return core::ascii_lower(a) < core::ascii_lower(b); }

Classified classify_license(std::string_view text) {
    const std::string_view t = core::trim_white_space(text);
    std::size_t with = t.find(" WITH ");
    if (with == t.npos) with = t.find(" with ");
    if (with != t.npos) {
        // The part after WITH is not looked at. Leaving out the identifier keeps the exception
        // visible in the canonical text.
        C c = classify_license(t.substr(0, with)).license_class;
        if (c == C::StrongCopyleft) c = C::WeakCopyleft;
        return {c, std::nullopt};
    }
    Classified ruled = classify_plain(upper(t));
    // An SPDX identifier has its own class; the word rules name the
    // licences they know, and stand where they agree with it.
    if (auto listed = spdx_class(t); listed && *listed != ruled.license_class) return {*listed, std::nullopt};
    return ruled;
}

LicenseClass license_class(std::string_view expression) {
    const std::vector<Token> tokens = tokens_of(expression);
    Reader reader{tokens};
    std::optional<C> result;
    // Text after a stray ")" is read on as more alternatives.
    while (reader.at < tokens.size()) {
        const std::size_t before = reader.at;
        if (std::optional<C> part = reader.expression()) result = result ? std::min(*result, *part) : *part;
        // A stray ")" is the one token that expression() leaves unread; without this step the loop
        // would not end. "MIT) GPL-3.0" gives min(1, 3) = 1.
        if (reader.at == before) ++reader.at;
    }
    return result.value_or(C::Unknown);
}

std::string canonical_license(std::string_view expression) {
    std::string_view t = core::trim_white_space(expression);
    if (t.empty()) return "None given";
    // The outer pair goes when no bracket stands inside it. "(MIT) OR (ISC)" also starts and ends
    // with brackets, but they are not one pair, so it stays.
    if (t.size() > 1 && t.front() == '(' && t.back() == ')' &&
        t.substr(1, t.size() - 2).find_first_of("()") == std::string_view::npos) {
        t = core::trim_white_space(t.substr(1, t.size() - 2));
        if (t.empty()) return "None given";
    }
    // Repeats the test in alternatives() to know which split was made; the two have to change
    // together.
    const bool slashes = !has_upper(t, " OR ") && t.find('/') != t.npos && !has_upper(t, "HTTP");
    std::vector<std::string_view> options = alternatives(t);
    if (options.size() > 1) {
        // A flat sorted list would lose the grouping, so alternatives mixed with brackets or AND
        // come back as written.
        if (t.find_first_of("()") != t.npos || has_upper(t, " AND ")) return std::string(t);
        std::vector<std::string> names;
        for (std::string_view option : options) {
            if (slashes) option = core::trim_white_space(option);
            Classified c = classify_license(option);
            names.push_back(c.identifier ? *c.identifier : std::string(option));
        }
        // Sorting puts equal names side by side for std::unique: "MIT/Apache 2.0/MIT License"
        // becomes "Apache-2.0 OR MIT".
        std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return license_name_less(a, b); });
        names.erase(std::unique(names.begin(), names.end()), names.end());
        std::string joined;
        for (const std::string& name : names) joined += (joined.empty() ? "" : " OR ") + name;
        return joined;
    }
    if (has_upper(t, " AND ") || has_upper(t, " WITH ")) return std::string(t);
    Classified c = classify_license(t);
    return c.identifier ? *c.identifier : std::string(t);
}

}  // namespace license
