/*
 * Keeps a sorted list of styled byte ranges in step with edits of the text they describe. Edits
 * and flag changes go through one routine, which cuts the spans at the edit's edges, moves the
 * later ones and joins equal neighbours again. Lookups and that routine rely on the spans being
 * sorted and not overlapping, so reading a saved string has to restore that order before anything
 * else uses the list.
 */
#include "core/rich.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "core/utf8.h"

namespace core {

namespace {

bool has_flag(const Style& style, StyleFlag flag) {
    switch (flag) {
        case StyleFlag::bold: return style.bold;
        case StyleFlag::italic: return style.italic;
        case StyleFlag::underline: return style.underline;
    }
    return false;
}

void set_flag(Style& style, StyleFlag flag, bool on) {
    switch (flag) {
        case StyleFlag::bold: style.bold = on; break;
        case StyleFlag::italic: style.italic = on; break;
        case StyleFlag::underline: style.underline = on; break;
    }
}

// Finds the first span starting after `byte`; the one before it is the only span that can hold the
// byte. With 0-5 and 8-10, byte 6 leads back to 0-5, which ends too early, so the default style
// comes out.
Style style_of_byte(const SpanList& list, std::uint64_t byte) {
    auto after = std::upper_bound(list.begin(), list.end(), byte,
                                  [](std::uint64_t b, const Span& s) { return b < s.start; });
    if (after == list.begin()) return {};
    const Span& span = *std::prev(after);
    return byte < span.end ? span.style : Style{};
}

// An unsigned decimal with an optional leading "+", the whole text.
std::optional<std::uint64_t> read_unsigned(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters and values past 64 bits both fail, so "5x" is refused rather than read
    // as 5.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A field that does not read or exceeds 255 gives 0, the default, so a bad colour does not cost
// the entry its other styles.
std::uint8_t read_byte_field(std::string_view text) {
    auto value = read_unsigned(text);
    return value && *value <= 255 ? static_cast<std::uint8_t>(*value) : 0;
}

// One "start-end:flags[:colour[:size]]" entry.
std::optional<Span> read_entry(std::string_view entry) {
    std::size_t dash = entry.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    std::size_t colon = entry.find(':', dash);
    if (colon == std::string_view::npos) return std::nullopt;
    auto start = read_unsigned(entry.substr(0, dash));
    auto end = read_unsigned(entry.substr(dash + 1, colon - dash - 1));
    if (!start || !end) return std::nullopt;

    std::vector<std::string_view> fields;
    std::string_view rest = entry.substr(colon + 1);
    for (;;) {
        std::size_t next = rest.find(':');
        fields.push_back(rest.substr(0, next));
        if (next == std::string_view::npos) break;
        rest.remove_prefix(next + 1);
    }
    // For "12-20::0:18" the fields are "", "0" and "18": no flags, the default colour, size 18.
    // Unknown flag letters and further fields are ignored.
    Span span{*start, *end, {}};
    std::string_view flags = fields[0];
    span.style.bold = flags.find('b') != std::string_view::npos;
    span.style.italic = flags.find('i') != std::string_view::npos;
    span.style.underline = flags.find('u') != std::string_view::npos;
    if (fields.size() > 1) span.style.colour = read_byte_field(fields[1]);
    if (fields.size() > 2) span.style.size = read_byte_field(fields[2]);
    if (span.style.size > max_saved_size) span.style.size = 0;
    return span;
}

}  // namespace

void replace_range(SpanList& list, std::uint64_t at, std::uint64_t removed, std::uint64_t inserted,
                   const SpanList& new_spans) {
    bool all_default = std::all_of(new_spans.begin(), new_spans.end(), [](const Span& s) { return s.style.empty(); });
    if (list.empty() && all_default) return;

    // The spans k0 up to but not including k1 are those the edit cuts or covers. One that ends at
    // `at` stays before them, and one that starts at `removed_end` counts as after and is moved.
    std::uint64_t removed_end = at + removed;
    std::size_t k0 = 0;
    while (k0 < list.size() && list[k0].end <= at) ++k0;
    std::size_t k1 = k0;
    while (k1 < list.size() && list[k1].start < removed_end) ++k1;

    SpanList middle;
    if (k0 < k1 && list[k0].start < at) middle.push_back({list[k0].start, at, list[k0].style});
    for (const Span& s : new_spans) {
        if (s.start < s.end) middle.push_back(s);
    }
    // One span may leave a piece on both sides. Replacing 2 bytes at 4 by 3 unstyled ones in a
    // span 0-10 leaves 0-4 and 7-11. `middle` copies these pieces before the erase below drops the
    // span.
    if (k0 < k1 && list[k1 - 1].end > removed_end) {
        const Span& last = list[k1 - 1];
        middle.push_back({at + inserted, last.end - removed_end + at + inserted, last.style});
    }

    for (std::size_t i = k1; i < list.size(); ++i) {
        // start >= removed_end, so the shift cannot go below zero.
        list[i].start = list[i].start - removed_end + at + inserted;
        list[i].end = list[i].end - removed_end + at + inserted;
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(k0), list.begin() + static_cast<std::ptrdiff_t>(k1));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(k0), middle.begin(), middle.end());
    // The range takes in one neighbour on each side of the new spans, so typing in the style of
    // the text around it does not split a span.
    merge_spans(list, k0 == 0 ? 0 : k0 - 1, k0 + middle.size());
}

void insert_styled(SpanList& list, std::uint64_t at, std::uint64_t removed, std::uint64_t inserted,
                   const SpanList& new_spans) {
    SpanList moved = new_spans;
    for (Span& s : moved) {
        s.start += at;
        s.end += at;
    }
    replace_range(list, at, removed, inserted, moved);
}

// The test for 0 keeps pos - 1 from wrapping round to the largest offset.
Style style_before(const SpanList& list, std::uint64_t pos) { return style_of_byte(list, pos == 0 ? 0 : pos - 1); }

Style typing_style(const SpanList& list, std::uint64_t start, std::uint64_t end) {
    return start < end ? style_of_byte(list, start) : style_before(list, start);
}

SpanList pieces(const SpanList& list, std::uint64_t start, std::uint64_t end) {
    SpanList out;
    if (start >= end) return out;
    std::uint64_t pos = start;
    auto it = std::find_if(list.begin(), list.end(), [&](const Span& s) { return s.end > pos; });
    // `pos` is where the pieces so far end. For 0..6 over a single span 2-4 this gives a gap 0-2,
    // the span, and after the loop the gap 4-6.
    for (; it != list.end() && it->start < end; ++it) {
        if (it->start > pos) out.push_back({pos, it->start, {}});
        std::uint64_t piece_end = std::min(it->end, end);
        out.push_back({std::max(pos, it->start), piece_end, it->style});
        pos = piece_end;
        if (it->end >= end) break;
    }
    if (pos < end) out.push_back({pos, end, {}});
    return out;
}

SpanList slice_spans(const SpanList& list, std::uint64_t from, std::uint64_t length) {
    SpanList out;
    std::uint64_t to = from + length;
    for (const Span& s : list) {
        if (s.end <= from || s.start >= to) continue;
        // Copying 5 bytes from 3 turns a span 0-5 into 0-2. Gaps are left out, as the default
        // style needs no span.
        out.push_back({std::max(s.start, from) - from, std::min(s.end, to) - from, s.style});
    }
    return out;
}

bool toggle_flag(SpanList& list, std::uint64_t start, std::uint64_t end, StyleFlag flag) {
    if (start >= end) return true;
    SpanList changed = pieces(list, start, end);
    // A mixed selection counts as off: with 0-3 bold and 3-6 plain, the first toggle makes all of
    // it bold and the second clears it.
    bool on = std::any_of(changed.begin(), changed.end(), [&](const Span& s) { return !has_flag(s.style, flag); });
    for (Span& s : changed) set_flag(s.style, flag, on);
    // As many bytes go in as come out, so the spans after the selection keep their offsets.
    replace_range(list, start, end - start, end - start, changed);
    return on;
}

void merge_spans(SpanList& list, std::size_t first, std::size_t last) {
    std::size_t j = first + 1;
    while (j <= last && j < list.size()) {
        Span& before = list[j - 1];
        if (before.end == list[j].start && before.style == list[j].style) {
            before.end = list[j].end;
            // `j` stays put after a merge, so the grown span is compared with its next neighbour
            // too: 0-2, 2-4 and 4-6 of one style end as 0-6.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(j));
        } else {
            ++j;
        }
    }
}

SpanList parse_styles(std::string_view text, std::string_view styles) {
    SpanList read;
    while (!styles.empty()) {
        std::size_t semi = styles.find(';');
        std::string_view entry = styles.substr(0, semi);
        styles.remove_prefix(semi == std::string_view::npos ? styles.size() : semi + 1);
        auto span = read_entry(entry);
        if (!span || span->start >= span->end || span->end > text.size()) continue;
        if (!is_char_boundary(text, span->start) || !is_char_boundary(text, span->end)) continue;
        if (span->style.empty()) continue;
        read.push_back(*span);
    }
    // Stable, so of two entries with the same start the one saved first keeps the bytes.
    std::stable_sort(read.begin(), read.end(), [](const Span& a, const Span& b) { return a.start < b.start; });

    SpanList list;
    for (Span span : read) {
        // "0-5:b;3-8:i" becomes 0-5 bold and 5-8 italic; an entry wholly covered by earlier ones
        // ends up empty and is dropped.
        if (!list.empty()) span.start = std::max(span.start, list.back().end);
        if (span.start < span.end) list.push_back(span);
    }
    // On an empty list, size() - 1 would wrap round.
    if (!list.empty()) merge_spans(list, 0, list.size() - 1);
    return list;
}

std::string format_styles(const SpanList& list) {
    std::string out;
    for (const Span& s : list) {
        if (!out.empty()) out += ';';
        out += std::to_string(s.start) + '-' + std::to_string(s.end) + ':';
        if (s.style.bold) out += 'b';
        if (s.style.italic) out += 'i';
        if (s.style.underline) out += 'u';
        // Fields are read by position, so a size needs the colour before it even when that is 0.
        if (s.style.colour != 0 || s.style.size != 0) out += ':' + std::to_string(s.style.colour);
        if (s.style.size != 0) out += ':' + std::to_string(s.style.size);
    }
    return out;
}

}  // namespace core
