#pragma once
// Character styles of a plain UTF-8 text (the workspace note): a sorted list
// of non-overlapping spans of byte offsets, kept in step with edits of the
// text, and its one-line saved form ("0-5:b;6-11:u:3;12-20::0:18").

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

struct Style {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::uint8_t colour = 0;  // 0 = the default colour; the view maps the others
    std::uint8_t size = 0;    // font size in points, 0 = the default size

    bool empty() const { return *this == Style{}; }
    friend bool operator==(const Style&, const Style&) = default;
};

struct Span {
    std::uint64_t start = 0;
    std::uint64_t end = 0;  // exclusive
    Style style;

    friend bool operator==(const Span&, const Span&) = default;
};

// Ordered by start, start < end, each span ending at or before the next one
// starts; gaps have the default style.
using SpanList = std::vector<Span>;

enum class StyleFlag : std::uint8_t { bold = 0, italic = 1, underline = 2 };

// A font size of this or more in a saved string reads as the default size.
inline constexpr unsigned max_saved_size = 96;

// Keeps `list` in step with an edit that replaced the bytes at..at+removed
// by `inserted` new bytes styled by `new_spans` (absolute positions inside
// at..at+inserted).
void replace_range(SpanList& list, std::uint64_t at, std::uint64_t removed, std::uint64_t inserted,
                   const SpanList& new_spans);

// The same with `new_spans` relative to the start of the inserted bytes
// (pasting styled text).
void insert_styled(SpanList& list, std::uint64_t at, std::uint64_t removed, std::uint64_t inserted,
                   const SpanList& new_spans);

// The style of byte pos - 1 (byte 0 when pos is 0): what text typed at a
// caret at pos takes on.
Style style_before(const SpanList& list, std::uint64_t pos);

// For a selection (start < end) the style of byte start, else style_before.
Style typing_style(const SpanList& list, std::uint64_t start, std::uint64_t end);

// start..end cut into consecutive pieces, each part of one span or a gap of
// the default style; empty when start >= end.
SpanList pieces(const SpanList& list, std::uint64_t start, std::uint64_t end);

// The spans overlapping from..from+length, clipped and moved so that from
// becomes 0 (copying styled text).
SpanList slice_spans(const SpanList& list, std::uint64_t from, std::uint64_t length);

// Turns `flag` on over start..end when some byte lacks it, else off; gives
// the new state (true for an empty range, which changes nothing).
bool toggle_flag(SpanList& list, std::uint64_t start, std::uint64_t end, StyleFlag flag);

// Merges touching spans with equal styles among indices first..last.
void merge_spans(SpanList& list, std::size_t first, std::size_t last);

// Reads a saved styles string for `text`. Entries that do not read, fall
// outside the text, split a character or carry no style are skipped one by
// one; where entries overlap the earlier one keeps the bytes.
SpanList parse_styles(std::string_view text, std::string_view styles);

std::string format_styles(const SpanList& list);

}  // namespace core
