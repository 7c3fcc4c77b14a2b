/*
 * Checks the note card in two layers. The model tests turn a note into strings and style state
 * with note_card_model and compare those, with no drawing involved. The painting tests draw into a
 * 400 by 300 pixel buffer and search it for colours. There paint_note_card leaves its results in
 * the cache (text area, line height, scroll range, layout count), and both a repaint and
 * note_offset_at work from that cache, so a paint has to come before any lookup of a click.
 */
#include "space/notes/notecard.h"

#include <gtest/gtest.h>

#include <vector>

namespace notes {
namespace {

TEST(NoteCardModel, status_text_in_each_state) {
    struct Case {
        const char* text;
        bool edited, warning;
        std::string_view wording;
        const char* status;
        // In these cases 1 goes with saved text and 2 with a warning, while an empty note and an
        // unsaved one share 0. Text made of blanks and line feeds counts as empty.
        std::uint8_t kind;
    };
    const Case cases[] = {
        {"", false, false, workspace_wording, "Empty", 0},
        {"  \n ", false, false, workspace_wording, "Empty", 0},
        {"plan", false, false, workspace_wording, "Saved with the workspace", 1},
        {"plan", false, false, space_wording, "Saved with the space", 1},
        {"plan", true, false, workspace_wording, "Not saved", 0},
        {"plan", true, true, workspace_wording, "Can't save the workspace: copy the note, or close again to drop it", 2},
        {"plan", true, true, space_wording, "Note not saved: save the space or clear the note", 2},
    };
    for (const Case& c : cases) {
        NoteText note = note_from_saved(c.text, {}, 0, 0);
        if (c.edited) edit_note(note, note.caret, 0, "!", edit_typing, {});
        const NoteCardModel model = note_card_model(note, "site", -1, {0, 0, 100, 50}, c.warning, c.wording);
        EXPECT_EQ(model.status, c.status) << c.text;
        EXPECT_EQ(model.status_kind, c.kind) << c.text;
        EXPECT_EQ(model.title, "Notes: site");
    }
}

TEST(NoteCardModel, style_state_of_the_caret_and_of_a_selection) {
    core::Style bold, mark_big, mark;
    bold.bold = true;
    mark.colour = 2;
    mark_big.colour = 2;
    mark_big.size = 24;
    // Base size 0 and spacing step 1 are what the labels "14" and "1.2" below come from.
    NoteText note = note_from_saved("aaa bbb ccc ddd", {{0, 3, bold}, {8, 11, mark}, {12, 15, mark_big}}, 0, 1);
    note.anchor = 0;
    note.caret = 7;  // bold and plain: bold off
    NoteCardModel model = note_card_model(note, "x", 3, {10, 20, 101, 51}, false, space_wording);
    EXPECT_FALSE(model.bold);
    EXPECT_EQ(model.size_label, "14");
    EXPECT_EQ(model.spacing_label, "1.2");
    // Offsets are a tenth and sides eight tenths, rounded down: 101 gives x 10 + 10 and width 80,
    // not the 81 left after two margins of 10.
    EXPECT_EQ(model.inner, (core::Rect{20, 25, 80, 40}));
    EXPECT_EQ(model.pane, 3);
    note.anchor = 8;
    note.caret = 15;  // two runs of one highlight, of two sizes, with a plain space between
    model = note_card_model(note, "x", 3, {}, false, space_wording);
    // The plain space at offset 11 has no highlight, so the selection as a whole has none;
    // differing sizes show as "-".
    EXPECT_EQ(model.highlight, 0);
    EXPECT_EQ(model.size_label, "-");
    note.anchor = 12;
    model = note_card_model(note, "x", 3, {}, false, space_wording);
    EXPECT_EQ(model.highlight, 2);
    EXPECT_EQ(model.size_label, "24");
    note.anchor = note.caret = 2;  // inside the bold run
    model = note_card_model(note, "x", 3, {}, false, space_wording);
    EXPECT_TRUE(model.bold);
}

struct Frame {
    std::vector<std::uint32_t> pixels;
    render::Canvas canvas;
    Frame() : pixels(400 * 300, 0) { canvas = render::canvas_over(pixels.data(), 400, 300); }
    // The top byte is masked off before comparing. There is no bounds check, so r must lie inside
    // the frame, and an empty r finds nothing.
    bool has(const core::Rect& r, std::uint32_t colour) const {
        for (std::int32_t y = r.y; y < r.y + r.h; ++y)
            for (std::int32_t x = r.x; x < r.x + r.w; ++x)
                if ((pixels[std::size_t(y) * 400 + std::size_t(x)] & 0xFFFFFF) == colour) return true;
        return false;
    }
};

NoteCardInputs inputs() {
    NoteCardInputs in;
    in.area = {0, 0, 400, 300};
    in.colours = {0x202020, 0xEEEEEE, 0x505050, 0x3060C0, 0x909090};
    return in;
}

TEST(NoteCard, an_empty_note_shows_the_card_and_a_caret_and_no_scroll_bar) {
    Frame frame;
    NoteFaceCache faces;
    NoteCardCache cache;
    NoteText note;
    paint_note_card(frame.canvas, faces, inputs(), note, cache);
    EXPECT_EQ(cache.card, (core::Rect{40, 30, 320, 240}));
    const core::Rect area = cache.text_area;
    // An empty text area would let the "no text drawn" check below pass without looking at a
    // pixel.
    ASSERT_GT(area.w, 0);
    EXPECT_TRUE(frame.has({area.x, area.y, 3, cache.line_height}, 0xEEEEEE));  // the caret
    // Skipping the first 4 columns leaves the caret out, so a foreground pixel found here would be
    // text.
    EXPECT_FALSE(frame.has({area.x + 4, area.y, area.w - 4, area.h}, 0xEEEEEE));
    EXPECT_FALSE(cache.has_scrollbar);
    NoteCardInputs hidden = inputs();
    hidden.caret_shown = false;
    Frame second;
    paint_note_card(second.canvas, faces, hidden, note, cache);
    EXPECT_FALSE(second.has({area.x, area.y, 3, cache.line_height}, 0xEEEEEE));
}

TEST(NoteCard, scrolling_does_not_lay_out_again_but_a_new_width_does) {
    Frame frame;
    NoteFaceCache faces;
    NoteCardCache cache;
    std::string text;
    for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + "\n";
    NoteText note = note_from_saved(text, {}, 0, 0);
    paint_note_card(frame.canvas, faces, inputs(), note, cache);
    EXPECT_EQ(cache.layouts, 1u);
    EXPECT_TRUE(cache.has_scrollbar);
    for (float scroll : {40.0f, 400.0f, 1e9f}) {
        cache.scroll = scroll;
        paint_note_card(frame.canvas, faces, inputs(), note, cache);
    }
    EXPECT_EQ(cache.layouts, 1u);
    EXPECT_EQ(cache.scroll, float(cache.scroll_range));  // clamped to the end
    NoteCardInputs wider = inputs();
    // The width goes from 400 to 300, which moves the line breaks and so needs a second layout.
    wider.area.w = 300;
    paint_note_card(frame.canvas, faces, wider, note, cache);
    EXPECT_EQ(cache.layouts, 2u);
}

TEST(NoteCard, highlighted_text_is_black_on_its_colour_and_a_click_finds_its_offset) {
    Frame frame;
    NoteFaceCache faces;
    NoteCardCache cache;
    core::Style mark;
    mark.colour = 1;
    NoteText note = note_from_saved("WWWW", {{0, 4, mark}}, 0, 0);
    note.caret = note.anchor = 0;
    paint_note_card(frame.canvas, faces, inputs(), note, cache);
    const core::Rect area = cache.text_area;
    // Style colours count from 1, with 0 for no highlight, hence colour 1 is entry 0 of the table.
    EXPECT_TRUE(frame.has({area.x, area.y, 40, cache.line_height}, note_highlights[0]));
    EXPECT_TRUE(frame.has({area.x, area.y, 40, cache.line_height}, 0x000000));
    EXPECT_EQ(note_offset_at(note, cache, faces, area.x, area.y + 2), 0u);
    // A point right of and below the text gives the end of the text, 4, while a cache that was not
    // painted gives no offset.
    EXPECT_EQ(note_offset_at(note, cache, faces, area.x + 1000, area.y + 500), 4u);
    NoteCardCache unused;
    EXPECT_EQ(note_offset_at(note, unused, faces, area.x, area.y), std::nullopt);
}

}  // namespace
}  // namespace notes
