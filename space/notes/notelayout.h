#pragma once
// Wrapping a note's rich text into visual lines for a width, and the index of
// wrapped lines a notepad keeps: after an edit only the paragraphs the edit
// touched are laid out again, later lines move by the length change and the
// line tops are summed again from the first repaired line.

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/rich.h"

namespace notes {

// Font measures of the proportional UI font by pixel size and style (bit 0
// bold, bit 1 italic).
class NoteMetrics {
public:
    virtual ~NoteMetrics() = default;
    virtual float advance(std::uint32_t code, float pixels, std::uint8_t style) = 0;
    virtual std::int32_t line_height(float pixels) = 0;  // of the regular face
    virtual std::int32_t ascent(float pixels) = 0;
};

struct NoteLayoutContext {
    NoteMetrics& metrics;
    const core::SpanList& runs;
    float zoom = 1;     // pixels per size unit
    float spacing = 1;  // factor of the line height
    std::uint8_t base_size = 14;
};

struct NoteLine {
    std::uint64_t start = 0, end = 0;  // the line feed belongs to no line
    bool hard = false;                 // ends at a line feed or at the end of the text
    friend bool operator==(const NoteLine&, const NoteLine&) = default;
};

// Lays [start, end) out (both at paragraph bounds: 0, just after a line
// feed, a line feed or the end of the text) at `width` pixels, appending one
// line and one height per visual line.
void layout_note_text(std::string_view text, std::uint64_t start, std::uint64_t end, std::int32_t width,
                      const NoteLayoutContext& context, std::vector<NoteLine>& lines, std::vector<std::int32_t>& heights);

// The size (in units) of a run's style; 0 is the base size.
std::uint8_t effective_size(const core::Style& style, std::uint8_t base_size);

struct NoteLineIndex {
    std::vector<NoteLine> lines;
    std::vector<std::int32_t> heights;
    std::vector<std::int64_t> tops;  // one more than lines: the last is the total height
    std::int32_t width = 0;

    bool valid() const { return !lines.empty(); }
    std::int64_t total_height() const { return tops.empty() ? 0 : tops.back(); }
};

// The whole text laid out again at `width`.
void layout_note_index(NoteLineIndex& index, const NoteLayoutContext& context, std::string_view text, std::int32_t width);

// Repairs the index after [position, position + old_length) of the text it
// was laid out for became new_length bytes of `text`. An index that does not
// cover the old text (stale, or empty) is laid out anew instead.
void rewrap(NoteLineIndex& index, const NoteLayoutContext& context, std::string_view text, std::uint64_t position,
            std::uint64_t old_length, std::uint64_t new_length);

// Makes the tops valid from line `first` on.
void recompute_tops(NoteLineIndex& index, std::size_t first);

// The line holding `offset`: the last one starting at or before it.
std::size_t line_of_offset(const std::vector<NoteLine>& lines, std::uint64_t offset);
// The line at height y: the last whose top is at most y (the first for a y above it).
std::size_t line_at_y(const NoteLineIndex& index, std::int64_t y);

// The offset on `line` nearest to x (pixels from the line's left edge).
std::uint64_t offset_at_x(std::string_view text, const NoteLine& line, float x, const NoteLayoutContext& context);
// The x of `offset` on `line`.
float x_of_offset(std::string_view text, const NoteLine& line, std::uint64_t offset, const NoteLayoutContext& context);

}  // namespace notes
