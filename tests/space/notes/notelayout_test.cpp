/*
 * Checks how note text is cut into lines, how tall those lines are, and how a line index is
 * repaired after an edit. FixedMetrics makes the widths simple enough to work out by hand. The
 * index tests edit a note, call rewrap with the position and the old and new lengths, and compare
 * the result with a fresh layout_note_index of the same text. The last two tests turn to the face
 * cache, using a loader that counts its calls.
 */
#include "space/notes/notelayout.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/utf8.h"
#include "space/notes/noteface.h"
#include "space/notes/notetext.h"
#include "tests/space/notes/notemetrics.h"

namespace notes {
namespace {

struct Layout {
    std::vector<NoteLine> lines;
    std::vector<std::int32_t> heights;
};

Layout lay_out(std::string_view text, std::int32_t width, const core::SpanList& runs = {}) {
    FixedMetrics metrics;
    NoteLayoutContext context{metrics, runs, 1.0f, 1.0f, 10};
    Layout out;
    layout_note_text(text, 0, text.size(), width, context, out.lines, out.heights);
    return out;
}

TEST(NoteLayout, lines_break_at_spaces_at_characters_and_line_feeds) {
    struct Case {
        const char* text;
        std::int32_t width;
        // A line is start, end and whether it ends hard, at a line feed or the end of the text.
        // The line feed belongs to no line, which is why "ab\n" goes from end 2 to start 3, but a
        // space at a soft break stays in the line before it.
        std::vector<NoteLine> lines;
    };
    const Case cases[] = {
        // A word longer than the width breaks before the first letter that does not fit.
        {"abcdefgh", 20, {{0, 4, false}, {4, 8, true}}},
        // The space ends the first line; the second word starts the next.
        {"abc defg", 20, {{0, 4, false}, {4, 8, true}}},
        {"ab cd ef", 30, {{0, 6, false}, {6, 8, true}}},
        // A trailing line feed gives an empty last line.
        {"ab\n", 100, {{0, 2, true}, {3, 3, true}}},
        {"", 100, {{0, 0, true}}},
        {"a\n\nb", 100, {{0, 1, true}, {2, 2, true}, {3, 4, true}}},
        // One letter wider than the whole width stays alone on its line.
        {"abc", 3, {{0, 1, false}, {1, 2, false}, {2, 3, true}}},
    };
    for (const Case& c : cases) {
        Layout got = lay_out(c.text, c.width);
        EXPECT_EQ(got.lines, c.lines) << c.text;
        EXPECT_EQ(got.heights.size(), got.lines.size()) << c.text;
    }
}

TEST(NoteLayout, a_heading_raises_its_line_and_an_empty_line_takes_its_line_feeds_size) {
    core::Style heading;
    heading.size = 24;
    // "Title body\n\nx": the heading run covers "Title" and the empty line's line feed.
    const core::SpanList runs = {{0, 5, heading}, {11, 12, heading}};
    Layout got = lay_out("Title body\n\nx", 1000, runs);
    ASSERT_EQ(got.lines.size(), 3u);
    // The tallest style on the line wins: the unstyled "body" alone would give 13.
    EXPECT_EQ(got.heights[0], 30);  // 24 * 1.25
    EXPECT_EQ(got.heights[1], 30);
    EXPECT_EQ(got.heights[2], 13);
    // A heading word carried to the next line brings its height along.
    Layout wrapped = lay_out("ab Title", 40, {{3, 8, heading}});
    // At size 24 a letter is 12 wide, so "Title" needs 60 of 40 pixels. It leaves the "ab " line
    // and splits into "Tit" (36) and "le" (24).
    ASSERT_EQ(wrapped.lines.size(), 3u);
    EXPECT_EQ(wrapped.heights[0], 13);
    EXPECT_EQ(wrapped.heights[1], 30);
}

TEST(NoteLayout, line_spacing_scales_every_height) {
    FixedMetrics metrics;
    const core::SpanList runs;
    // Scale 2 turns base size 10 into 20 pixels, whose line height is 25 before the spacing of 1.5
    // is applied.
    NoteLayoutContext context{metrics, runs, 2.0f, 1.5f, 10};
    NoteLineIndex index;
    layout_note_index(index, context, "a\nb", 500);
    EXPECT_EQ(index.heights, (std::vector<std::int32_t>{38, 38}));  // round(25 * 1.5)
    // The tops have one entry more than the lines; the last one is the total height.
    EXPECT_EQ(index.tops, (std::vector<std::int64_t>{0, 38, 76}));
}

TEST(NoteLayout, offsets_and_x_positions_on_a_line) {
    FixedMetrics metrics;
    const core::SpanList runs;
    NoteLayoutContext context{metrics, runs, 1.0f, 1.0f, 10};
    const std::string text = "abc defg";
    const NoteLine soft{0, 4, false}, hard{4, 8, true};
    EXPECT_EQ(offset_at_x(text, soft, 0, context), 0u);
    // Letters are 5 wide, so the switch from one offset to the next lies at 2.5.
    EXPECT_EQ(offset_at_x(text, soft, 2.4f, context), 0u);
    EXPECT_EQ(offset_at_x(text, soft, 2.6f, context), 1u);
    // Offset 4 is also the start of the next line, so a point far to the right gives 3 here, while
    // the hard line below can give its own end.
    EXPECT_EQ(offset_at_x(text, soft, 900, context), 3u);  // stays on the soft-wrapped line
    EXPECT_EQ(offset_at_x(text, hard, 900, context), 8u);
    EXPECT_EQ(x_of_offset(text, hard, 6, context), 10.0f);
    EXPECT_EQ(x_of_offset(text, soft, 2, context), 10.0f);
}

// Applies a random edit to the note and gives (position, old length, new length).
struct Edit {
    std::uint64_t position, old_length, new_length;
};

Edit random_edit(NoteText& note, std::mt19937& random) {
    static const char* const pieces[] = {"a", "bc", " ", "word ", "\n", "longerword", "x y z", "\n\n", "é"};
    // The upper bound is included: pick(3) has four outcomes, two of which remove text. Above 1500
    // bytes pick(1) leaves just those two, which keeps the note from growing on and on.
    auto pick = [&](std::uint64_t n) { return std::uniform_int_distribution<std::uint64_t>(0, n)(random); };
    auto boundary = [&](std::uint64_t at) {
        while (at > 0 && !core::is_char_boundary(note.text, at)) --at;
        return at;
    };
    const std::uint64_t size = note.text.size();
    std::uint64_t position = boundary(pick(size));
    std::uint64_t removed = 0;
    std::string inserted;
    switch (pick(size > 1500 ? 1 : 3)) {
        case 0:
        // The end is capped at the text's size, then moved back to a character boundary. As
        // position is a boundary itself, the end can't fall before it and the subtraction can't
        // wrap around.
        case 1: removed = boundary(std::min(size, position + pick(12))) - position; break;
        default: break;
    }
    if (removed == 0 || pick(1) == 0) inserted = pieces[pick(std::size(pieces) - 1)];
    if (removed == 0 && inserted.empty()) inserted = "q";
    core::Style style;
    style.size = std::uint8_t(pick(2) == 0 ? 24 : 0);
    style.bold = pick(1) == 0;
    edit_note(note, position, removed, inserted, edit_replace, style);
    // Lengths are in bytes, so "é" counts as 2.
    return {position, removed, inserted.size()};
}

TEST(NoteLayout, the_repaired_index_equals_a_full_layout_after_every_edit) {
    FixedMetrics metrics;
    NoteText note;
    std::mt19937 random(2812);
    NoteLineIndex index;
    NoteLayoutContext context{metrics, note.runs, 1.0f, 1.2f, 10};
    layout_note_index(index, context, note.text, 120);
    for (int step = 0; step < 10000; ++step) {
        const Edit edit = random_edit(note, random);
        // One index is repaired through all the steps, so an error left by an early edit would
        // still be there to show up later.
        rewrap(index, context, note.text, edit.position, edit.old_length, edit.new_length);
        NoteLineIndex full;
        layout_note_index(full, context, note.text, 120);
        ASSERT_EQ(index.lines, full.lines) << "step " << step;
        ASSERT_EQ(index.heights, full.heights) << "step " << step;
        ASSERT_EQ(index.tops, full.tops) << "step " << step;
    }
}

TEST(NoteLayout, rewrap_touches_only_the_edited_paragraph) {
    FixedMetrics metrics;
    NoteText note = note_from_saved("one\ntwo two two\nthree", {}, 10, 0);
    NoteLayoutContext context{metrics, note.runs, 1.0f, 1.0f, 10};
    NoteLineIndex index;
    layout_note_index(index, context, note.text, 40);
    // Earlier lines are not laid out again: a mark left in them stays.
    index.heights[0] = 50;
    // The tops are running sums of the heights and become 0, 50, 63, 76, 89 with the mark in
    // place.
    recompute_tops(index, 0);
    const std::vector<std::int64_t> tops = index.tops;
    // A line feed in the middle of the last paragraph keeps every earlier top.
    edit_note(note, 18, 0, "\n", edit_typing, {});
    rewrap(index, context, note.text, 18, 0, 1);
    EXPECT_EQ(index.heights[0], 50);
    EXPECT_EQ(std::vector<std::int64_t>(index.tops.begin(), index.tops.begin() + 4),
              std::vector<std::int64_t>(tops.begin(), tops.begin() + 4));
    // The edit splits "three" (16 to 21) into "th" (16 to 18) and "ree" (19 to 22), adding one
    // 13-pixel line.
    EXPECT_EQ(index.lines.back(), (NoteLine{19, 22, true}));
    EXPECT_EQ(index.tops.back(), tops.back() + 13);
}

TEST(NoteLayout, a_stale_index_is_laid_out_anew_instead_of_failing) {
    FixedMetrics metrics;
    const core::SpanList runs;
    NoteLayoutContext context{metrics, runs, 1.0f, 1.0f, 10};
    NoteLineIndex index;
    layout_note_index(index, context, "short", 60);
    const std::string text = "a much longer text\nthan the index knew";
    rewrap(index, context, text, 30, 4, 2);  // the index never saw this text
    NoteLineIndex full;
    layout_note_index(full, context, text, 60);
    EXPECT_EQ(index.lines, full.lines);
    EXPECT_EQ(index.tops, full.tops);
    NoteLineIndex empty;
    // rewrap takes no width and reads it from the index, so it must be set even when there are no
    // lines yet.
    empty.width = 60;
    rewrap(empty, context, text, 0, 0, text.size());
    EXPECT_EQ(empty.lines, full.lines);
}

int loads = 0;
std::unique_ptr<NoteFace> counting_loader(float pixels, bool bold, bool) {
    ++loads;
    auto face = std::make_unique<NoteFace>();
    face->line_height = std::int32_t(pixels);
    // A bold face loads with an ascent 3 smaller, so 17 at 20 pixels; the 20 expected below can
    // only come from the regular face.
    face->ascent = std::int32_t(pixels) - (bold ? 3 : 0);
    return face;
}

TEST(NoteFaceCache, styled_faces_bring_their_regular_face_and_the_cache_stays_bounded) {
    loads = 0;
    NoteFaceCache cache(&counting_loader);
    NoteFace& bold = cache.face_for(20.0f, 1);
    EXPECT_EQ(cache.size(), 2u);  // the bold face and its regular face
    EXPECT_EQ(bold.ascent, 20);   // the regular face's baseline
    cache.face_for(20.0f, 1);
    cache.face_for(20.06f, 0);  // the same eighth of a pixel
    EXPECT_EQ(loads, 2);
    for (int i = 0; cache.size() < 49; ++i) cache.face_for(30.0f + float(i), 0);
    // A new face asked of a cache that holds 49 empties it first, leaving the new face alone, or
    // with its regular face if it is styled.
    cache.face_for(200.0f, 0);
    EXPECT_EQ(cache.size(), 1u);
    for (int i = 0; cache.size() < 49; ++i) cache.face_for(30.0f + float(i), 0);
    cache.face_for(300.0f, 2);
    EXPECT_EQ(cache.size(), 2u);
}

TEST(NoteFaceCache, size_keys_are_floored_eighths_and_saturate) {
    EXPECT_EQ(note_face_size_key(10.0f), 80u);
    EXPECT_EQ(note_face_size_key(10.124f), 80u);
    EXPECT_EQ(note_face_size_key(-3.0f), 0u);
    EXPECT_EQ(note_face_size_key(1e30f), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace notes
