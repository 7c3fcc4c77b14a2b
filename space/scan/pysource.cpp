/*
 * Reads a Python text once from front to back and copies its statements into one buffer, each
 * recorded as an offset and a size. read() decides what every byte means; what is kept passes
 * through put(), which opens a statement at its first byte, and end_statement() trims and records
 * it. Bracket depth decides whether a line feed, ";" or ":" ends a statement or is part of it.
 * With first words given, the other statements are still followed to their end, because strings
 * and brackets in them affect where the next one starts, but they are not copied.
 */
#include "space/scan/pysource.h"

#include <algorithm>
#include <array>

namespace scan {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The line feed is left out because it can end a statement. The carriage return is in, so that
// "\r\n" line ends read like "\n".
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\r' || c == '\v'; }

// The bytes the reader looks at one by one; every other byte is copied in runs.
constexpr std::array<bool, 256> kSpecial = [] {
    // Every byte that read() tests for must be listed here, or a run of plain bytes would swallow
    // it.
    std::array<bool, 256> special{};
    for (unsigned char c : std::string_view("\n \t\f\r\v#\\\"';:()[]{}")) special[c] = true;
    return special;
}();

bool is_special(char c) { return kSpecial[static_cast<unsigned char>(c)]; }

// Good for one read(), which moves the result out. The text and the first words are only viewed
// and must outlive the reader.
class Reader {
public:
    Reader(std::string_view text, std::span<const std::string_view> first_words)
        : text_(text), first_words_(first_words) {
        if (first_words.empty()) {
            // The output is never longer than the text, so this one reservation is enough.
            out_.buffer.reserve(text.size());
            return;
        }
        // The search also hits comments, strings and longer words, so the bound may be too late
        // but never too early. If no word is found it stays 0 and reading stops after the first
        // logical line.
        last_word_ = 0;
        for (std::string_view word : first_words)
            for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1))
                last_word_ = std::max(last_word_, at);
    }

    PythonStatements read() {
        std::size_t i = text_.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
        i = measure_indent(i);
        while (i < text_.size()) {
            const char c = text_[i];
            if (c == '\n') {
                ++line_;
                ++i;
                if (depth_ > 0) {
                    // Inside brackets a line feed is just a blank, and the new line's indent is
                    // not measured.
                    blank();
                } else {
                    end_statement();
                    // Cleared so that the next statement counts as the first of its line and gets
                    // the plain indent.
                    in_line_ = false;
                    // Past the last of the first words no statement can begin with one.
                    if (i > last_word_) break;
                    i = measure_indent(i);
                }
            } else if (is_blank(c)) {
                blank();
                ++i;
            } else if (c == '#') {
                while (i < text_.size() && text_[i] != '\n') ++i;
            } else if (c == '\\' && i + 1 < text_.size() && (text_[i + 1] == '\n' || text_.substr(i + 1, 2) == "\r\n")) {
                // Two bytes for a backslash and "\n", three with "\r\n". The line is still
                // counted, so that later statements report the right one.
                i += text_[i + 1] == '\n' ? 2 : 3;
                ++line_;
                blank();
            } else if (c == '"' || c == '\'') {
                i = string_at(i);
            } else if (!is_special(c)) {
                std::size_t end = i + 1;
                while (end < text_.size() && !is_special(text_[end])) ++end;
                put(i, end - i);
                i = end;
            } else if (depth_ == 0 && (c == ';' || (c == ':' && (i + 1 >= text_.size() || text_[i + 1] != '=')))) {
                // Within brackets, as in `d[1:2]` or `f(a: int)`, the depth is not 0 and the colon
                // is copied; ":=" is an operator and does not cut.
                end_statement();
                ++i;
            } else {
                if (c == '(' || c == '[' || c == '{') ++depth_;
                // A stray closing bracket must not take the depth below 0, or no later ";" or ":"
                // would cut a statement.
                if ((c == ')' || c == ']' || c == '}') && depth_ > 0) --depth_;
                put(i, 1);
                ++i;
            }
        }
        // The last line may lack a line feed. After the early break nothing is open and this does
        // nothing.
        end_statement();
        return std::move(out_);
    }

private:
    // Counts the blanks that open a logical line; returns where its text starts.
    std::size_t measure_indent(std::size_t i) {
        std::uint32_t columns = 0;
        while (i < text_.size() && is_blank(text_[i])) {
            ++columns;
            ++i;
        }
        indent_ = columns;
        return i;
    }

    // Copies `length` bytes of the text from `at`.
    void put(std::size_t at, std::size_t length) {
        // Opening comes first because it decides `keep_` for this very byte.
        open_statement(at);
        if (keep_) out_.buffer += text_.substr(at, length);
    }

    // Whether the statement that starts at `at` is one to keep.
    bool wanted(std::size_t at) const {
        if (first_words_.empty()) return true;
        const std::string_view rest = text_.substr(at);
        for (std::string_view word : first_words_) {
            // The word must end where the statement ends or before a byte that cannot continue a
            // name: "import" fits "import os" but not "important".
            if (!rest.starts_with(word)) continue;
            if (rest.size() == word.size()) return true;
            const char next = rest[word.size()];
            const bool joins = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') ||
                               (next >= '0' && next <= '9') || next == '_' || static_cast<unsigned char>(next) >= 0x80;
            if (!joins) return true;
        }
        return false;
    }

    void open_statement(std::size_t at) {
        if (!open_) {
            keep_ = wanted(at);
            open_ = true;
            from_ = out_.buffer.size();
            start_line_ = line_;
            // For "if x: import y" at indent 4, "if x" gets 4 and "import y" gets 5, so what
            // follows a header on its line counts as deeper.
            start_indent_ = in_line_ ? indent_ + 1 : indent_;
            in_line_ = true;
        }
    }

    void blank() {
        // Only an open statement takes blanks, so none comes before its first byte, and a run of
        // them shrinks to one. back() is valid because opening a kept statement is followed at
        // once by a copied byte.
        if (open_ && keep_ && out_.buffer.back() != ' ') out_.buffer += ' ';
    }

    void end_statement() {
        if (!open_) return;
        open_ = false;
        if (!keep_) return;
        while (out_.buffer.size() > from_ && out_.buffer.back() == ' ') out_.buffer.pop_back();
        const std::size_t size = out_.buffer.size() - from_;
        if (size > 0)
            out_.statements.push_back({static_cast<std::uint32_t>(from_), static_cast<std::uint32_t>(size), start_line_,
                                       start_indent_});
    }

    // Copies the string literal whose quote is at `i`; returns where it ends.
    // A single-quoted one that meets the end of its line ends there.
    std::size_t string_at(std::size_t i) {
        const char quote = text_[i];
        // Two quotes without a third are an empty string: it opens with one quote and the loop
        // closes it on the next.
        const bool triple = i + 2 < text_.size() && text_[i + 1] == quote && text_[i + 2] == quote;
        const std::size_t opening = triple ? 3 : 1;
        put(i, opening);
        i += opening;
        while (i < text_.size()) {
            std::size_t end = i;
            while (end < text_.size() && text_[end] != quote && text_[end] != '\\' && text_[end] != '\n') ++end;
            if (end > i) {
                put(i, end - i);
                i = end;
                continue;
            }
            const char c = text_[i];
            // Copying the pair together keeps `\"` from closing the string and lets the quote
            // after `\\` close it. Raw strings may be read the same way, since a backslash keeps a
            // quote from ending them too.
            if (c == '\\' && i + 1 < text_.size()) {
                if (text_[i + 1] == '\n') ++line_;
                put(i, 2);
                i += 2;
                continue;
            }
            if (c == '\n') {
                // The line feed is left to read(), which counts it and ends the statement.
                if (!triple) return i;
                ++line_;
            }
            if (c == quote && (!triple || (i + 2 < text_.size() && text_[i + 1] == quote && text_[i + 2] == quote))) {
                put(i, opening);
                return i + opening;
            }
            // Copies a line feed or a lone quote within a triple-quoted string, or a backslash
            // that is the text's last byte.
            put(i, 1);
            ++i;
        }
        return i;
    }

    std::string_view text_;
    std::span<const std::string_view> first_words_;
    bool keep_ = true;  // the open statement is copied
    std::size_t last_word_ = std::string_view::npos;  // where the last first word is in the text
    PythonStatements out_;
    std::uint64_t line_ = 1;
    // Open brackets outside strings; statements are cut only while it is 0.
    int depth_ = 0;
    std::uint32_t indent_ = 0;
    bool in_line_ = false;  // a statement of this logical line was begun
    bool open_ = false;     // a statement is being copied
    // Where the open statement begins in the output buffer, not in the source text.
    std::size_t from_ = 0;
    std::uint64_t start_line_ = 0;
    std::uint32_t start_indent_ = 0;
};

}  // namespace

PythonStatements python_statements(std::string_view text, std::span<const std::string_view> first_words) {
    // The result owns its buffer, so the source text may go once this returns.
    return Reader(text, first_words).read();
}

}  // namespace scan
