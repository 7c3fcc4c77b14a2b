#include "ui/widgets/markdown.h"

#include <algorithm>
#include <limits>

#include "core/text.h"
#include "core/utf8.h"

namespace quorl {
namespace {

using core::decode_utf8;
using core::is_white_space;
using core::trim_white_space;

bool is_fence(std::string_view t) {
    return t.size() >= 3 && (t.starts_with("```") || t.starts_with("~~~"));
}

bool only_of(std::string_view s, char ch) {
    return std::all_of(s.begin(), s.end(), [ch](char c) { return c == ch; });
}

// The line without at most `max_bytes` bytes of its leading white space,
// never cutting a character.
std::string_view drop_indent(std::string_view line, std::size_t max_bytes) {
    std::size_t pos = 0;
    while (pos < line.size()) {
        core::DecodedChar c = decode_utf8(line, pos);
        if (!is_white_space(c.code) || pos + c.length > max_bytes) break;
        pos += c.length;
    }
    return line.substr(pos);
}

bool is_delimiter_row(std::string_view line) {
    std::string_view t = trim_white_space(line);
    if (t.find('-') == std::string_view::npos || t.find('|') == std::string_view::npos) return false;
    return t.find_first_not_of(" -:|") == std::string_view::npos;
}

std::string join_lines(std::span<const std::string_view> lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

// ---- blocks ---------------------------------------------------------------------

class BlockParser {
public:
    explicit BlockParser(int depth) : depth_(depth) {}

    std::vector<MarkdownBlock> parse(std::span<const std::string_view> lines) {
        std::vector<MarkdownBlock> out;
        std::size_t i = 0;
        const std::size_t n = lines.size();
        const bool may_nest = depth_ < kMaxMarkdownDepth;
        while (i < n) {
            std::string_view raw = lines[i];
            std::string_view t = core::trim_white_space_start(raw);
            if (t.empty()) {
                ++i;
            } else if (is_fence(t)) {
                i = code_block(lines, i, t, out);
            } else if (auto heading = atx_heading(t)) {
                out.push_back({MarkdownBlock::Heading{heading->level, parse_inlines(heading->text)}});
                ++i;
            } else if (is_rule(t)) {
                out.push_back({MarkdownBlock::Rule{}});
                ++i;
            } else if (may_nest && t[0] == '>') {
                i = quote(lines, i, out);
            } else if (may_nest && list_marker(t)) {
                i = list(lines, i, out);
            } else if (raw.find('|') != std::string_view::npos && i + 1 < n && is_delimiter_row(lines[i + 1])) {
                i = table(lines, i, out);
            } else {
                i = paragraph(lines, i, out);
            }
        }
        return out;
    }

private:
    std::size_t code_block(std::span<const std::string_view> lines, std::size_t i, std::string_view t,
                           std::vector<MarkdownBlock>& out) {
        const std::string_view fence = t.substr(0, 3);
        MarkdownBlock::Code code;
        code.language = std::string(trim_white_space(t.substr(3)));
        std::size_t j = i + 1;
        for (; j < lines.size(); ++j) {
            std::string_view u = core::trim_white_space_start(lines[j]);
            if (u.size() >= 3 && u.starts_with(fence)) break;
            if (j > i + 1) code.text += '\n';
            code.text += lines[j];
        }
        out.push_back({std::move(code)});
        return j < lines.size() ? j + 1 : j;
    }

    std::size_t quote(std::span<const std::string_view> lines, std::size_t i, std::vector<MarkdownBlock>& out) {
        std::vector<std::string_view> taken;
        for (; i < lines.size(); ++i) {
            std::string_view u = core::trim_white_space_start(lines[i]);
            if (u.empty() || u[0] != '>') break;
            u.remove_prefix(1);
            if (!u.empty() && u[0] == ' ') u.remove_prefix(1);
            taken.push_back(u);
        }
        out.push_back({MarkdownBlock::Quote{BlockParser(depth_ + 1).parse(taken)}});
        return i;
    }

    std::size_t list(std::span<const std::string_view> lines, std::size_t i, std::vector<MarkdownBlock>& out) {
        const ListMarker first = *list_marker(core::trim_white_space_start(lines[i]));
        const std::size_t base = indent_width(lines[i]);
        std::vector<std::vector<std::string_view>> items;
        std::size_t j = i;
        for (; j < lines.size(); ++j) {
            std::string_view line = lines[j];
            std::string_view t = core::trim_white_space_start(line);
            const std::size_t w = indent_width(line);
            if (t.empty()) {
                std::string_view next = j + 1 < lines.size() ? lines[j + 1] : std::string_view{};
                if (indent_width(next) <= base + 1 && !list_marker(core::trim_white_space_start(next))) break;
                items.back().push_back({});
                continue;
            }
            if (w <= base + 1) {
                if (auto marker = list_marker(t)) {
                    if (marker->ordered != first.ordered) break;
                    items.push_back({t.substr(marker->length)});
                    continue;
                }
            }
            if (w > base + 1) {
                items.back().push_back(drop_indent(line, base + 2));
            } else if (starts_block(t)) {
                break;
            } else {
                items.back().push_back(t); // lazy continuation
            }
        }
        MarkdownBlock::List block;
        block.ordered = first.ordered;
        block.start = first.ordered ? first.number : 1;
        for (const auto& item : items) block.items.push_back(BlockParser(depth_ + 1).parse(item));
        out.push_back({std::move(block)});
        return j;
    }

    std::size_t table(std::span<const std::string_view> lines, std::size_t i, std::vector<MarkdownBlock>& out) {
        MarkdownBlock::Table block;
        block.header = table_cells(lines[i]);
        i += 2; // the delimiter row sets nothing
        for (; i < lines.size(); ++i) {
            if (lines[i].find('|') == std::string_view::npos || core::trim_white_space_start(lines[i]).empty()) break;
            block.rows.push_back(table_cells(lines[i]));
        }
        out.push_back({std::move(block)});
        return i;
    }

    std::size_t paragraph(std::span<const std::string_view> lines, std::size_t i, std::vector<MarkdownBlock>& out) {
        std::vector<std::string_view> para{trim_white_space(lines[i])};
        std::size_t j = i + 1;
        for (; j < lines.size(); ++j) {
            std::string_view t = core::trim_white_space_start(lines[j]);
            if (t.empty() || starts_block(t)) {
                std::string_view underline = core::trim_white_space_end(t);
                if (para.size() == 1 && underline.size() >= 2 && only_of(underline, '-')) {
                    out.push_back({MarkdownBlock::Heading{2, parse_inlines(para[0])}});
                    return j + 1;
                }
                break;
            }
            para.push_back(trim_white_space(lines[j]));
        }
        if (para.size() >= 2 && only_of(para.back(), '=')) {
            std::string text = join_lines(std::span(para).first(para.size() - 1));
            out.push_back({MarkdownBlock::Heading{1, parse_inlines(text)}});
        } else {
            out.push_back({MarkdownBlock::Paragraph{parse_inlines(join_lines(para))}});
        }
        return j;
    }

    int depth_;
};

// ---- inlines ----------------------------------------------------------------------

InlineSpan text_span(std::string text) {
    InlineSpan span;
    span.text = std::move(text);
    return span;
}

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

bool is_ascii_punctuation(char32_t c) {
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

// Letters and digits: ASCII ones, and beyond ASCII everything but white
// space and the blocks of punctuation, symbols, emoji and private use. This
// is close enough for the one question asked of it: does a delimiter or a
// web address sit inside a word?
bool is_alphanumeric(char32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (is_white_space(c) || c == core::replacement_char) return false;
    if (c <= 0xBF) return c == 0xAA || c == 0xB2 || c == 0xB3 || c == 0xB5 || c == 0xB9 || c == 0xBA;
    if (c == 0xD7 || c == 0xF7) return false;
    if (c >= 0x2000 && c <= 0x2BFF) return false;
    if (c >= 0x3000 && c <= 0x303F) return false;
    if (c >= 0xE000 && c <= 0xF8FF) return false;
    if (c >= 0xFE30 && c <= 0xFE4F) return false;
    if ((c >= 0xFF00 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) ||
        (c >= 0xFF5B && c <= 0xFF65))
        return false;
    if (c >= 0x1F000 && c <= 0x1FAFF) return false;
    return true;
}

// A forward search that remembers its last answer. Inline parsing asks each
// kind of question at positions that only grow, so every character is looked
// at once per kind and the whole parse stays linear.
struct Search {
    std::size_t from = kNone;
    std::size_t found = kNone;
};

class InlineParser {
public:
    explicit InlineParser(std::string_view text) {
        chars_.reserve(text.size());
        for (std::size_t pos = 0; pos < text.size();) {
            if (const auto byte = static_cast<unsigned char>(text[pos]); byte < 0x80) {
                chars_.push_back(byte);
                ++pos;
                continue;
            }
            core::DecodedChar c = decode_utf8(text, pos);
            chars_.push_back(c.code);
            pos += c.length;
        }
    }

    std::size_t size() const { return chars_.size(); }

    void run(std::size_t begin, std::size_t end, std::vector<InlineSpan>& out) {
        State st;
        std::size_t k = begin;
        auto at = [&](std::size_t i) -> char32_t { return i < end ? chars_[i] : 0; };
        while (k < end) {
            const char32_t cur = chars_[k];
            const bool has_next = k + 1 < end;
            const char32_t next = at(k + 1);

            if (cur == '\n') {
                flush(st, out);
                out.push_back(text_span("\n"));
                ++k;
                continue;
            }
            if ((cur == '*' || cur == '_' || cur == '~') && has_next && next == cur) {
                bool& flag = cur == '~' ? st.strike : st.bold;
                if (flag) {
                    flush(st, out);
                    flag = false;
                    k += 2;
                    continue;
                }
                if (find_double(cur, k + 2, end) != kNone) {
                    flush(st, out);
                    flag = true;
                    k += 2;
                    continue;
                }
                // Unmatched: read as a single delimiter below.
            }
            if (cur == '~') {
                literal(st, cur, k);
                continue;
            }
            if (cur == '*' || cur == '_') {
                if (cur == '_' && !st.italic && k > begin && is_alphanumeric(chars_[k - 1])) {
                    literal(st, cur, k);
                } else if (st.italic) {
                    flush(st, out);
                    st.italic = false;
                    ++k;
                } else if (has_next && next != cur && !is_white_space(next) && find_char(cur, k + 1, end) != kNone) {
                    flush(st, out);
                    st.italic = true;
                    ++k;
                } else {
                    literal(st, cur, k);
                }
                continue;
            }
            if (cur == '\\') {
                if (has_next && is_ascii_punctuation(next)) {
                    core::append_utf8(st.buffer, next);
                    k += 2;
                } else {
                    literal(st, cur, k);
                }
                continue;
            }
            if (cur == '`') {
                std::size_t close = find_char('`', k + 1, end);
                if (close == kNone) {
                    literal(st, cur, k);
                    continue;
                }
                flush(st, out);
                InlineSpan span = text_span(text_of(k + 1, close));
                span.code = true;
                st.style(span);
                out.push_back(std::move(span));
                k = close + 1;
                continue;
            }
            if (cur == '<') {
                std::size_t close = find_char('>', k + 1, end);
                if (close != kNone && starts_with_web_scheme(k + 1, close)) {
                    flush(st, out);
                    std::string address = text_of(k + 1, close);
                    InlineSpan span = text_span(address);
                    span.link = address;
                    st.style(span);
                    out.push_back(std::move(span));
                    k = close + 1;
                } else {
                    literal(st, cur, k);
                }
                continue;
            }
            if (cur == '[' || (cur == '!' && next == '[' && has_next)) {
                const bool image = cur == '!';
                std::size_t after = link(st, image ? k + 2 : k + 1, end, image, out);
                if (after == kNone) {
                    literal(st, cur, k);
                } else {
                    k = after;
                }
                continue;
            }
            if (cur == 'h' && (k == begin || !is_alphanumeric(chars_[k - 1])) && starts_with_web_scheme(k, end)) {
                std::size_t stop = k;
                while (stop < end && !is_white_space(chars_[stop]) && chars_[stop] != ')' && chars_[stop] != '>') ++stop;
                while (stop > k) {
                    char32_t last = chars_[stop - 1];
                    if (last != '!' && last != ',' && last != '.' && last != ':' && last != ';' && last != '?') break;
                    --stop;
                }
                flush(st, out);
                std::string address = text_of(k, stop);
                InlineSpan span = text_span(address);
                span.link = address;
                st.style(span);
                out.push_back(std::move(span));
                k = stop;
                continue;
            }
            literal(st, cur, k);
        }
        flush(st, out);
    }

private:
    struct State {
        bool bold = false, italic = false, strike = false;
        std::string buffer;
        void style(InlineSpan& span) const {
            span.bold = bold;
            span.italic = italic;
            span.strike = strike;
        }
    };

    void literal(State& st, char32_t c, std::size_t& k) {
        if (c < 0x80) st.buffer += static_cast<char>(c);
        else core::append_utf8(st.buffer, c);
        ++k;
    }

    void flush(State& st, std::vector<InlineSpan>& out) {
        if (st.buffer.empty()) return;
        InlineSpan span = text_span(std::move(st.buffer));
        st.style(span);
        out.push_back(std::move(span));
        st.buffer.clear();
    }

    std::string text_of(std::size_t from, std::size_t to) const {
        std::string s;
        s.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) {
            if (chars_[i] < 0x80) s += static_cast<char>(chars_[i]);
            else core::append_utf8(s, chars_[i]);
        }
        return s;
    }

    bool starts_with(std::size_t k, std::size_t end, std::string_view ascii) const {
        if (end - k < ascii.size()) return false;
        for (std::size_t i = 0; i < ascii.size(); ++i)
            if (chars_[k + i] != char32_t(ascii[i])) return false;
        return true;
    }
    bool starts_with_web_scheme(std::size_t k, std::size_t end) const {
        return k <= end && (starts_with(k, end, "http://") || starts_with(k, end, "https://"));
    }

    // The first position p >= k where match(p) holds, answered from `s` when
    // the last answer still applies.
    template <class Match>
    std::size_t find(Search& s, std::size_t k, Match match) {
        if (s.from != kNone && k >= s.from && s.found >= k) return s.found;
        std::size_t p = k;
        while (p < chars_.size() && !match(p)) ++p;
        s.from = k;
        s.found = p < chars_.size() ? p : kNone;
        return s.found;
    }

    Search& search_for(char32_t c) {
        switch (c) {
        case '*': return star_;
        case '_': return underscore_;
        case '`': return backtick_;
        case '>': return angle_;
        default: return tilde_;
        }
    }

    // Next c at or after k, before end.
    std::size_t find_char(char32_t c, std::size_t k, std::size_t end) {
        std::size_t p = find(search_for(c), k, [&](std::size_t i) { return chars_[i] == c; });
        return p < end ? p : kNone;
    }

    // Next doubled c starting at or after k, both characters before end.
    std::size_t find_double(char32_t c, std::size_t k, std::size_t end) {
        Search& s = c == '*' ? star2_ : c == '_' ? underscore2_ : tilde2_;
        std::size_t p = find(s, k, [&](std::size_t i) { return chars_[i] == c && i + 1 < chars_.size() && chars_[i + 1] == c; });
        return p != kNone && p + 1 < end ? p : kNone;
    }

    // A link or image whose label starts at `label`; returns the position
    // after its ')' or kNone when it is not one.
    std::size_t link(State& st, std::size_t label, std::size_t end, bool image, std::vector<InlineSpan>& out) {
        if (label > end) return kNone;
        std::size_t close = find(label_close_, label, [&](std::size_t i) {
            return chars_[i] == ']' && i + 1 < chars_.size() && chars_[i + 1] == '(';
        });
        if (close == kNone || close + 1 >= end) return kNone;
        std::size_t paren = find(paren_close_, close + 2, [&](std::size_t i) { return chars_[i] == ')'; });
        if (paren == kNone || paren >= end) return kNone;

        flush(st, out);
        std::size_t t = close + 2;
        while (t < paren && is_white_space(chars_[t])) ++t;
        std::size_t t_end = t;
        while (t_end < paren && !is_white_space(chars_[t_end])) ++t_end;
        std::string target = text_of(t, t_end);

        std::vector<InlineSpan> spans;
        run(label, close, spans);
        for (InlineSpan& span : spans) {
            span.bold = span.bold || st.bold;
            span.italic = span.italic || st.italic;
            if (image) {
                span.link.reset();
            } else {
                span.link = target;
            }
            out.push_back(std::move(span));
        }
        return paren + 1;
    }

    std::vector<char32_t> chars_;
    Search star_, underscore_, tilde_, backtick_, angle_;
    Search star2_, underscore2_, tilde2_;
    Search label_close_, paren_close_;
};

} // namespace

// ---- line tests ---------------------------------------------------------------------

std::optional<AtxHeading> atx_heading(std::string_view line) {
    std::size_t hashes = 0;
    while (hashes < line.size() && line[hashes] == '#') ++hashes;
    if (hashes < 1 || hashes > 6) return std::nullopt;
    if (hashes < line.size() && line[hashes] != ' ') return std::nullopt;
    std::string_view text = trim_white_space(line.substr(hashes));
    while (!text.empty() && text.back() == '#') text.remove_suffix(1);
    return AtxHeading{std::uint8_t(hashes), core::trim_white_space_end(text)};
}

bool is_rule(std::string_view line) {
    char kind = 0;
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < line.size();) {
        core::DecodedChar c = decode_utf8(line, pos);
        pos += c.length;
        if (is_white_space(c.code)) continue;
        if (c.code != '-' && c.code != '*' && c.code != '_') return false;
        if (kind == 0) kind = char(c.code);
        if (char(c.code) != kind) return false;
        ++count;
    }
    return count >= 3;
}

std::optional<ListMarker> list_marker(std::string_view line) {
    if (line.size() >= 2 && (line[0] == '-' || line[0] == '*' || line[0] == '+') && line[1] == ' ')
        return ListMarker{false, 0, 2};
    constexpr std::size_t kMaxDigits = 9; // keeps the number within 32 bits
    std::size_t digits = 0;
    std::uint32_t number = 0;
    while (digits < line.size() && digits <= kMaxDigits && line[digits] >= '0' && line[digits] <= '9') {
        number = number * 10 + std::uint32_t(line[digits] - '0');
        ++digits;
    }
    if (digits < 1 || digits > kMaxDigits || digits + 1 >= line.size()) return std::nullopt;
    if ((line[digits] != '.' && line[digits] != ')') || line[digits + 1] != ' ') return std::nullopt;
    return ListMarker{true, number, digits + 2};
}

std::size_t indent_width(std::string_view line) {
    if (!line.empty() && line[0] == '\t') {
        std::size_t tabs = 0;
        while (tabs < line.size() && line[tabs] == '\t') ++tabs;
        return 4 * tabs;
    }
    std::size_t spaces = 0;
    while (spaces < line.size() && line[spaces] == ' ') ++spaces;
    return spaces;
}

bool starts_block(std::string_view line) {
    return atx_heading(line) || is_fence(line) || line.starts_with('>') || list_marker(line) || is_rule(line);
}

std::vector<std::string> table_cells(std::string_view line) {
    std::string_view t = trim_white_space(line);
    while (!t.empty() && t.front() == '|') t.remove_prefix(1);
    while (!t.empty() && t.back() == '|') t.remove_suffix(1);
    std::vector<std::string> cells;
    for (;;) {
        std::size_t bar = t.find('|');
        std::string cell;
        for (const InlineSpan& span : parse_inlines(trim_white_space(t.substr(0, bar)))) cell += span.text;
        cells.push_back(std::move(cell));
        if (bar == std::string_view::npos) break;
        t.remove_prefix(bar + 1);
    }
    return cells;
}

// ---- entry points -------------------------------------------------------------------

std::vector<InlineSpan> parse_inlines(std::string_view text) {
    InlineParser parser(text);
    std::vector<InlineSpan> out;
    parser.run(0, parser.size(), out);
    return out;
}

std::vector<MarkdownBlock> parse_blocks(std::span<const std::string_view> lines) {
    return BlockParser(0).parse(lines);
}

std::vector<MarkdownBlock> parse_markdown(std::string_view text) {
    std::string normal;
    normal.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        normal += text[i];
    }
    std::vector<std::string_view> lines;
    std::string_view rest = normal;
    for (;;) {
        std::size_t lf = rest.find('\n');
        lines.push_back(rest.substr(0, lf));
        if (lf == std::string_view::npos) break;
        rest.remove_prefix(lf + 1);
    }
    return parse_blocks(lines);
}

} // namespace quorl
