/*
 * Breaks styled text into visual lines by summing character advances, and maps between offsets,
 * lines, heights and x positions. A full layout and a repair after an edit run through the same
 * paragraph wrapper and then sum the tops, which keeps lines, heights and tops in step. Finding an
 * offset from an x, or the reverse, walks one line with the same measures as the wrapper. The runs
 * in the context must already belong to the text passed in.
 */
#include "space/notes/notelayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "core/fatal.h"
#include "core/utf8.h"

namespace notes {

namespace {

// Walks the runs along increasing byte offsets.
class StyleCursor {
public:
    // Starts at the first run that ends after `from`, which needs the runs sorted by offset. The
    // list is held by reference and must outlive the cursor.
    StyleCursor(const core::SpanList& runs, std::uint64_t from) : runs_(runs) {
        next_ = std::upper_bound(runs.begin(), runs.end(), from, [](std::uint64_t b, const core::Span& s) {
                    return b < s.end;
                }) - runs.begin();
    }
    // The cursor does not step back, so offsets must not decrease between calls. A byte in a gap
    // between runs gets the default style.
    core::Style at(std::uint64_t byte) {
        while (next_ < runs_.size() && runs_[next_].end <= byte) ++next_;
        if (next_ < runs_.size() && runs_[next_].start <= byte) return runs_[next_].style;
        return {};
    }

private:
    const core::SpanList& runs_;
    std::size_t next_ = 0;
};

std::uint8_t style_bits(const core::Style& style) { return (style.italic ? 2 : 0) | (style.bold ? 1 : 0); }

// Advances and line heights remembered for one layout call.
class Measures {
public:
    explicit Measures(const NoteLayoutContext& context) : context_(context) {}

    // ASCII advances are kept per size in a table of 4 styles by 128 codes, where a negative slot
    // means not measured yet: bold 'A' is slot 1 * 128 + 65 = 193. Other codes are asked of the
    // metrics each time.
    float advance(std::uint32_t code, std::uint8_t size, std::uint8_t style) {
        if (code >= 128) return context_.metrics.advance(code, size * context_.zoom, style);
        std::array<float, 512>& table = table_of(size);
        float& slot = table[style * 128 + code];
        if (slot < 0) slot = context_.metrics.advance(code, size * context_.zoom, style);
        return slot;
    }
    std::int32_t height(std::uint8_t size) {
        std::int32_t& slot = heights_[size];
        if (slot == 0) {
            const float line = float(context_.metrics.line_height(size * context_.zoom)) * context_.spacing;
            // The floor of 1 keeps 0 free to mean "not measured", and gives each line some height
            // so that the tops strictly increase. A face height of 21 with spacing 1.5 gives 31.5,
            // stored as 32.
            slot = std::max<std::int32_t>(1, std::int32_t(std::lround(line)));
        }
        return slot;
    }

private:
    std::array<float, 512>& table_of(std::uint8_t size) {
        auto& table = ascii_[size];
        if (!table) {
            table = std::make_unique<std::array<float, 512>>();
            table->fill(-1.0f);
        }
        return *table;
    }
    const NoteLayoutContext& context_;
    std::array<std::unique_ptr<std::array<float, 512>>, 256> ascii_;
    std::array<std::int32_t, 256> heights_{};
};

void check_boundary(std::string_view text, std::uint64_t offset) {
    if (offset > text.size() || !core::is_char_boundary(text, offset))
        core::fatal("a note layout range is not on a character boundary");
}

// Greedy wrapping of one paragraph without its line feed. It breaks after the last space on the
// line if there is one, otherwise before the character that did not fit. A line's height comes
// from the largest size on it, so sizes are tracked separately before and after the possible
// break.
void layout_paragraph(std::string_view text, std::uint64_t start, std::uint64_t end, std::int32_t width,
                      const NoteLayoutContext& context, Measures& measures, std::vector<NoteLine>& lines,
                      std::vector<std::int32_t>& heights) {
    if (start == end) {
        // An empty line is as tall as the style of its line feed, or at the
        // end of the text of the character before it.
        const std::uint64_t at = end < text.size() ? end : (end > 0 ? end - 1 : 0);
        const core::Style style = StyleCursor(context.runs, at).at(at);
        lines.push_back({start, end, true});
        heights.push_back(measures.height(effective_size(style, context.base_size)));
        return;
    }
    StyleCursor styles(context.runs, start);
    const float limit = float(width);
    float pen = 0;
    std::uint64_t line_start = start;
    std::uint8_t line_max = 0;
    std::uint64_t candidate = 0;  // 0: none (a candidate always lies after a line start)
    float candidate_pen = 0;
    std::uint8_t candidate_max = 0;  // largest size before the candidate
    std::uint8_t after_max = 0;      // largest size after it
    for (std::uint64_t p = start; p < end;) {
        const core::DecodedChar c = core::decode_utf8(text, p);
        const core::Style style = styles.at(p);
        const std::uint8_t size = effective_size(style, context.base_size);
        const float a = measures.advance(c.code, size, style_bits(style));
        // A line takes at least one character even if that is wider than the limit; without the
        // second test a narrow width would yield empty lines.
        if (pen + a > limit && line_start < p) {
            if (candidate > line_start) {
                lines.push_back({line_start, candidate, false});
                heights.push_back(measures.height(candidate_max));
                line_start = candidate;
                // The text after the space moves down with its width. With 10 pixel characters and
                // a limit of 50, "ab cdef" overflows at 'e': pen is 50 and candidate_pen 30, so
                // the first line is [0, 3) and the new pen is 50 - 30 + 10 = 30 for "cde".
                pen = pen - candidate_pen + a;
                line_max = std::max(after_max, size);
            } else {
                lines.push_back({line_start, p, false});
                heights.push_back(measures.height(line_max));
                line_start = p;
                pen = a;
                line_max = size;
            }
            candidate = 0;
            after_max = 0;
        } else {
            pen += a;
            line_max = std::max(line_max, size);
            after_max = std::max(after_max, size);
        }
        p += c.length;
        if (c.code == ' ') {
            // The space stays at the end of the line it closes, so the candidate is the offset
            // just after it.
            candidate = p;
            candidate_pen = pen;
            candidate_max = line_max;
            after_max = 0;
        }
    }
    lines.push_back({line_start, end, true});
    heights.push_back(measures.height(line_max));
}

// Tells whether the index describes the whole old text and the replaced range lies inside it.
// Position is compared first so that the unsigned subtraction after it cannot wrap.
bool index_covers(const NoteLineIndex& index, std::uint64_t old_text_length, std::uint64_t position,
                  std::uint64_t old_length) {
    return index.valid() && index.heights.size() == index.lines.size() && index.lines.front().start == 0 &&
           index.lines.back().end == old_text_length && index.lines.back().hard &&
           position <= old_text_length && old_length <= old_text_length - position;
}

}  // namespace

std::uint8_t effective_size(const core::Style& style, std::uint8_t base_size) {
    return style.size == 0 ? base_size : style.size;
}

void layout_note_text(std::string_view text, std::uint64_t start, std::uint64_t end, std::int32_t width,
                      const NoteLayoutContext& context, std::vector<NoteLine>& lines, std::vector<std::int32_t>& heights) {
    check_boundary(text, start);
    check_boundary(text, end);
    if (start > end) core::fatal("a note layout range ends before it starts");
    Measures measures(context);
    for (std::uint64_t p = start;;) {
        const std::size_t feed = text.find('\n', p);
        // A line feed at `end` itself is left out of the range. One just before `end` still yields
        // a final empty line: "a\n" gives [0, 1) and [2, 2).
        const std::uint64_t stop = feed == std::string_view::npos || feed >= end ? end : feed;
        layout_paragraph(text, p, stop, width, context, measures, lines, heights);
        if (stop == end) break;
        p = stop + 1;
    }
}

void layout_note_index(NoteLineIndex& index, const NoteLayoutContext& context, std::string_view text, std::int32_t width) {
    index.lines.clear();
    index.heights.clear();
    index.width = width;
    layout_note_text(text, 0, text.size(), width, context, index.lines, index.heights);
    recompute_tops(index, 0);
}

void rewrap(NoteLineIndex& index, const NoteLayoutContext& context, std::string_view text, std::uint64_t position,
            std::uint64_t old_length, std::uint64_t new_length) {
    const std::int64_t delta = std::int64_t(new_length) - std::int64_t(old_length);
    const std::uint64_t old_text_length = std::uint64_t(std::int64_t(text.size()) - delta);
    if (std::int64_t(text.size()) - delta < 0 || !index_covers(index, old_text_length, position, old_length)) {
        layout_note_index(index, context, text, index.width);
        return;
    }
    std::size_t first = line_of_offset(index.lines, position);
    while (first > 0 && !index.lines[first - 1].hard) --first;
    std::size_t last = line_of_offset(index.lines, position + old_length);
    while (!index.lines[last].hard) ++last;  // the last line is hard: this stops

    std::vector<NoteLine> lines;
    std::vector<std::int32_t> heights;
    const std::uint64_t from = index.lines[first].start;
    const std::uint64_t to = std::uint64_t(std::int64_t(index.lines[last].end) + delta);
    layout_note_text(text, from, to, index.width, context, lines, heights);

    // The later lines keep their breaks and only move by delta. This runs before the erase and
    // insert, while `last` still counts in the old list.
    for (std::size_t i = last + 1; i < index.lines.size(); ++i) {
        index.lines[i].start = std::uint64_t(std::int64_t(index.lines[i].start) + delta);
        index.lines[i].end = std::uint64_t(std::int64_t(index.lines[i].end) + delta);
    }
    const auto line_at = [&](std::size_t i) { return index.lines.begin() + std::ptrdiff_t(i); };
    const auto height_at = [&](std::size_t i) { return index.heights.begin() + std::ptrdiff_t(i); };
    index.lines.erase(line_at(first), line_at(last + 1));
    index.lines.insert(line_at(first), lines.begin(), lines.end());
    index.heights.erase(height_at(first), height_at(last + 1));
    index.heights.insert(height_at(first), heights.begin(), heights.end());
    recompute_tops(index, first);
}

void recompute_tops(NoteLineIndex& index, std::size_t first) {
    const std::size_t n = index.lines.size();
    first = std::min(first, n);
    // Tops below `first` are kept because only heights from `first` on have changed. If too few
    // tops exist to continue from, all are summed again. Heights 20 and 30 give tops 0, 20 and 50.
    if (first == 0 || index.tops.size() < first) first = 0;
    index.tops.resize(n + 1);
    if (first == 0) index.tops[0] = 0;
    for (std::size_t i = std::max<std::size_t>(first, 1); i <= n; ++i)
        index.tops[i] = index.tops[i - 1] + index.heights[i - 1];
}

// At a soft break the offset belongs to the line that starts there. An offset on a line feed
// belongs to the line before it, as the next line starts one byte later.
std::size_t line_of_offset(const std::vector<NoteLine>& lines, std::uint64_t offset) {
    auto after = std::upper_bound(lines.begin(), lines.end(), offset,
                                  [](std::uint64_t o, const NoteLine& line) { return o < line.start; });
    return after == lines.begin() ? 0 : std::size_t(after - lines.begin() - 1);
}

std::size_t line_at_y(const NoteLineIndex& index, std::int64_t y) {
    if (index.lines.empty()) return 0;
    // The final top is the total height and no line's top, so it is left out of the search; a y
    // below the text then gives the last line.
    const auto end = index.tops.begin() + std::ptrdiff_t(index.lines.size());
    auto after = std::upper_bound(index.tops.begin(), end, y);
    return after == index.tops.begin() ? 0 : std::size_t(after - index.tops.begin() - 1);
}

std::uint64_t offset_at_x(std::string_view text, const NoteLine& line, float x, const NoteLayoutContext& context) {
    Measures measures(context);
    StyleCursor styles(context.runs, line.start);
    float left = 0;
    std::uint64_t last_char = line.start;
    for (std::uint64_t p = line.start; p < line.end;) {
        const core::DecodedChar c = core::decode_utf8(text, p);
        const core::Style style = styles.at(p);
        const float a = measures.advance(c.code, effective_size(style, context.base_size), style_bits(style));
        // The middle of a character decides the side. With two characters 10 wide, x = 14 passes
        // the first middle at 5 but not the second at 15, so the offset between them is returned.
        if (left + a / 2 > x) return p;
        left += a;
        last_char = p;
        p += c.length;
    }
    // Past the right edge a soft line gives the start of its last character, because its end
    // offset is already the start of the next line and the caret would show there.
    if (line.hard || line.start == line.end) return line.end;
    return last_char;
}

float x_of_offset(std::string_view text, const NoteLine& line, std::uint64_t offset, const NoteLayoutContext& context) {
    Measures measures(context);
    StyleCursor styles(context.runs, line.start);
    float x = 0;
    // An offset past the line, such as one on a later line, is held to the line's right edge; one
    // at or before its start gives 0.
    const std::uint64_t stop = std::min(offset, line.end);
    for (std::uint64_t p = line.start; p < stop;) {
        const core::DecodedChar c = core::decode_utf8(text, p);
        const core::Style style = styles.at(p);
        x += measures.advance(c.code, effective_size(style, context.base_size), style_bits(style));
        p += c.length;
    }
    return x;
}

}  // namespace notes
