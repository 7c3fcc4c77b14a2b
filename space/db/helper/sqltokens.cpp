/*
 * Cuts SQL text into words, quoted names, numbers, parameters and symbols, dropping blanks and
 * comments and keeping no string content. tokenize_sql builds a Scanner and runs it once. Its loop
 * skips to the next token, picks a method by the first character, and that method moves the shared
 * position i_ past the token and appends to tokens_. Text that ends inside a quote or a comment is
 * no error: the scan just stops at the end.
 */
#include "space/db/helper/sqltokens.h"

#include <cstdint>

namespace dbhelper {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Bytes from 0x80 up count as letters, so a name in UTF-8 stays whole without being decoded. The
// cast is needed because char may be signed, and such bytes would then compare as negative.
bool is_word_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool is_word_char(char c) { return is_word_start(c) || is_digit(c) || c == '$'; }
// Folds ASCII only; the bytes of an accented letter pass through unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int hex_value(char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Each branch covers one UTF-8 length, with the lead byte first and six bits in each later byte.
// U+00E9 takes the second branch: 0xE9 >> 6 is 3, giving C3, and the low six bits 0x29 give A9.
// The caller has already refused values above 0x10FFFF.
void put_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// A U&"…" name with its escapes written out, as the server reads it.
std::string unicode_name(std::string_view raw, char escape) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != escape) {
            out.push_back(raw[i]);
            continue;
        }
        // A doubled escape character stands for itself, so it must be tested before hex digits are
        // looked for.
        if (i + 1 < raw.size() && raw[i + 1] == escape) {
            out.push_back(escape);
            ++i;
            continue;
        }
        const bool wide = i + 1 < raw.size() && raw[i + 1] == '+';
        const std::size_t digits = wide ? 6 : 4;
        const std::size_t from = i + (wide ? 2 : 1);
        std::uint32_t cp = 0;
        // Checked before the loop so that raw[from + k] never reads past the end. Six hex digits
        // at most also keep cp within 32 bits.
        bool good = from + digits <= raw.size();
        for (std::size_t k = 0; good && k < digits; ++k) {
            const int v = hex_value(raw[from + k]);
            good = v >= 0;
            cp = cp * 16 + static_cast<std::uint32_t>(v < 0 ? 0 : v);
        }
        if (!good || cp > 0x10FFFF) {
            // The server refuses the text; keeping the raw form loses nothing.
            out.push_back(raw[i]);
            continue;
        }
        put_utf8(out, cp);
        // Stops on the last digit because the loop adds one. In n\00e9e the escape is at 1 and its
        // digits at 2 to 5; i becomes 5, and the next pass copies the final e at 6.
        i = from + digits - 1;
    }
    return out;
}

// Holds only a view of the SQL, so the text must outlive the scan. run() moves the tokens out, so
// one Scanner serves one run.
class Scanner {
public:
    explicit Scanner(std::string_view sql) : sql_(sql) {}

    std::vector<SqlToken> run() {
        // A true result means that i_ is inside the text, so reading sql_[i_] is valid. Every
        // branch below must move i_ forward, or this loop would not end.
        while (skip_blanks()) {
            const char c = sql_[i_];
            if (is_word_start(c)) word();
            else if (is_digit(c) || (c == '.' && is_digit(peek(1)))) number();
            else if (c == '\'') string(false);
            else if (c == '"') quoted(false);
            else if (c == '$') {
                // dollar() leaves i_ alone when it returns false, so the lone $ is still there to
                // become a symbol.
                if (!dollar()) symbol();
            } else symbol();
        }
        return std::move(tokens_);
    }

private:
    // Gives a zero character past the end, so lookahead needs no bounds check of its own.
    char peek(std::size_t ahead) const { return i_ + ahead < sql_.size() ? sql_[i_ + ahead] : '\0'; }

    // Past white space and comments; false at the end of the text.
    bool skip_blanks() {
        while (i_ < sql_.size()) {
            if (is_space(sql_[i_])) {
                ++i_;
            } else if (sql_[i_] == '-' && peek(1) == '-') {
                // The server ends a line comment at either line break.
                while (i_ < sql_.size() && sql_[i_] != '\n' && sql_[i_] != '\r') ++i_;
            } else if (sql_[i_] == '/' && peek(1) == '*') {
                // Block comments nest.
                int depth = 1;
                i_ += 2;
                while (i_ < sql_.size() && depth > 0) {
                    if (sql_[i_] == '/' && peek(1) == '*') {
                        ++depth;
                        i_ += 2;
                    } else if (sql_[i_] == '*' && peek(1) == '/') {
                        --depth;
                        i_ += 2;
                    } else {
                        ++i_;
                    }
                }
            } else {
                return true;
            }
        }
        return false;
    }

    void word() {
        const std::size_t start = i_;
        while (i_ < sql_.size() && is_word_char(sql_[i_])) ++i_;
        std::string text;
        for (std::size_t k = start; k < i_; ++k) text.push_back(lower(sql_[k]));
        // Prefixes of strings: E'…' takes backslash escapes, B'…', X'…' and
        // N'…' do not; U&'…' and U&"…" take Unicode escapes.
        if (i_ < sql_.size() && sql_[i_] == '\'' && (text == "e" || text == "b" || text == "x" || text == "n")) {
            // The prefix must touch the quote: E'a' is one string token, while E 'a' gives the
            // word e and then a string.
            string(text == "e");
            return;
        }
        if (text == "u" && i_ + 1 < sql_.size() && sql_[i_] == '&' && (sql_[i_ + 1] == '\'' || sql_[i_ + 1] == '"')) {
            // Moves from the & onto the quote mark, where quoted_text expects to start. The string
            // form needs no decoding, since its content is dropped.
            ++i_;
            if (sql_[i_] == '\'') string(false);
            else quoted(true);
            return;
        }
        tokens_.push_back({SqlTokenKind::word, std::move(text)});
    }

    // Takes letters and dots along with the digits, so 1.5e3 is one token. A sign ends it.
    void number() {
        const std::size_t start = i_;
        while (i_ < sql_.size() && (is_word_char(sql_[i_]) || sql_[i_] == '.')) ++i_;
        tokens_.push_back({SqlTokenKind::number, std::string(sql_.substr(start, i_ - start))});
    }

    // The text of a quote that starts at i_, up to its lone closing mark; a
    // doubled mark stays inside.
    std::string quoted_text(char mark, bool backslashes) {
        std::string text;
        // Skips the opening mark, so i_ must be on it at the call.
        ++i_;
        while (i_ < sql_.size()) {
            const char c = sql_[i_];
            if (backslashes && c == '\\') {
                // Keeps the character after the backslash as it stands, so \n adds an n. That is
                // enough because only string() asks for backslashes, and it discards the text.
                // What matters is that \' does not close the quote.
                if (i_ + 1 < sql_.size()) text.push_back(sql_[i_ + 1]);
                // Can leave i_ one past the end when the text stops at a backslash; the later
                // checks use i_ < size, so they still hold.
                i_ += 2;
                continue;
            }
            if (c == mark) {
                // In "a""b" the second mark is followed by another, so one mark is kept and the
                // name reads a"b.
                if (peek(1) == mark) {
                    text.push_back(mark);
                    i_ += 2;
                    continue;
                }
                ++i_;
                break;
            }
            text.push_back(c);
            ++i_;
        }
        return text;
    }

    void string(bool backslashes) {
        (void)quoted_text('\'', backslashes);
        tokens_.push_back({SqlTokenKind::string, {}});
    }

    void quoted(bool unicode) {
        // The name is cut out with its escapes still raw, because the escape character is known
        // only once the text after the name has been read.
        std::string raw = quoted_text('"', false);
        if (unicode) {
            char escape = '\\';
            // A UESCAPE 'c' clause after the name picks another escape character.
            const std::size_t after = i_;
            // The blanks must be skipped before the word test, and the test runs only if some text
            // is left.
            if (skip_blanks() && is_word_start(sql_[i_])) {
                const std::size_t start = i_;
                while (i_ < sql_.size() && is_word_char(sql_[i_])) ++i_;
                std::string word;
                for (std::size_t k = start; k < i_; ++k) word.push_back(lower(sql_[k]));
                if (word == "uescape" && skip_blanks() && sql_[i_] == '\'') {
                    const std::string chosen = quoted_text('\'', false);
                    // A choice that is not exactly one byte is ignored and the backslash stays.
                    if (chosen.size() == 1) escape = chosen[0];
                } else {
                    // The word was not part of this name, so i_ goes back and run() reads it as a
                    // token of its own.
                    i_ = after;
                }
            } else {
                i_ = after;
            }
            raw = unicode_name(raw, escape);
        }
        tokens_.push_back({SqlTokenKind::quoted_name, std::move(raw)});
    }

    // $1, or a dollar quote $tag$…$tag$; false when neither starts here.
    bool dollar() {
        // Tested first, as a digit after $ means a parameter and cannot begin a tag.
        if (is_digit(peek(1))) {
            const std::size_t start = i_;
            ++i_;
            while (i_ < sql_.size() && is_digit(sql_[i_])) ++i_;
            tokens_.push_back({SqlTokenKind::parameter, std::string(sql_.substr(start, i_ - start))});
            return true;
        }
        // Looks for the $ that ends the tag without moving i_. In $fn$ body $fn$ end becomes 3,
        // the tag is $fn$, the search from 4 finds its twin at 10, and i_ becomes 14. For $$ the
        // tag is just the two marks.
        std::size_t end = i_ + 1;
        while (end < sql_.size() && is_word_char(sql_[end]) && sql_[end] != '$') ++end;
        if (end >= sql_.size() || sql_[end] != '$') return false;
        const std::string_view tag = sql_.substr(i_, end - i_ + 1);
        const std::size_t close = sql_.find(tag, end + 1);
        // An unclosed dollar quote takes the rest of the text as string.
        i_ = close == std::string_view::npos ? sql_.size() : close + tag.size();
        tokens_.push_back({SqlTokenKind::string, {}});
        return true;
    }

    void symbol() {
        tokens_.push_back({SqlTokenKind::symbol, std::string(1, sql_[i_])});
        ++i_;
    }

    std::string_view sql_;
    std::size_t i_ = 0;
    std::vector<SqlToken> tokens_;
};

}  // namespace

// The tokens own their text, so sql need only live until this returns.
std::vector<SqlToken> tokenize_sql(std::string_view sql) { return Scanner(sql).run(); }

// Keywords pass too, since the scanner does not tell them from plain names.
bool is_name(const SqlToken& token) {
    return token.kind == SqlTokenKind::word || token.kind == SqlTokenKind::quoted_name;
}

}  // namespace dbhelper
