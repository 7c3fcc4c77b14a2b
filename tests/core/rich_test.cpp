/*
 * Checks the list of styled byte ranges that accompanies a text: how edits move, split and merge
 * the spans, how styles are looked up and toggled, and how the list is saved and read back. Span
 * ends are exclusive, and neighbours of equal style are expected to merge. The list does not hold
 * the text, so an edit is described by its position and by the bytes removed and inserted.
 */
#include "core/rich.h"

#include <gtest/gtest.h>

namespace {

using core::Span;
using core::SpanList;
using core::Style;

const Style bold{.bold = true};
const Style italic{.italic = true};
const Style underline_3{.underline = true, .colour = 3};

}  // namespace

namespace core {
// Must be in Span's own namespace, where GoogleTest finds it by argument-dependent lookup.
void PrintTo(const Span& s, std::ostream* os) {
    *os << s.start << "-" << s.end << ":" << (s.style.bold ? "b" : "") << (s.style.italic ? "i" : "")
        << (s.style.underline ? "u" : "") << ":" << int(s.style.colour) << ":" << int(s.style.size);
}
}  // namespace core

TEST(RichText, typing_inside_a_span_splits_it_unless_the_new_byte_carries_its_style) {
    SpanList plain{{0, 5, bold}};
    // The arguments are position, bytes removed, bytes inserted and the spans of the new bytes.
    // Byte 3 is new and plain, so the tail moves from 3-5 to 4-6.
    core::replace_range(plain, 3, 0, 1, {});
    EXPECT_EQ(plain, (SpanList{{0, 3, bold}, {4, 6, bold}}));

    SpanList typed{{0, 5, bold}};
    // The new spans count from the start of the whole text, not from the insertion.
    core::replace_range(typed, 3, 0, 1, {{3, 4, bold}});
    EXPECT_EQ(typed, (SpanList{{0, 6, bold}}));
}

TEST(RichText, deleting_shortens_and_moves_spans) {
    SpanList differing{{0, 3, bold}, {4, 8, italic}};
    core::replace_range(differing, 2, 2, 0, {});
    EXPECT_EQ(differing, (SpanList{{0, 2, bold}, {2, 6, italic}}));

    SpanList equal{{0, 3, bold}, {4, 8, bold}};
    // Removing bytes 2 and 3 brings the two bold spans together at 2, and they become one.
    core::replace_range(equal, 2, 2, 0, {});
    EXPECT_EQ(equal, (SpanList{{0, 6, bold}}));

    SpanList covered{{2, 4, bold}, {6, 9, italic}};
    core::replace_range(covered, 1, 4, 0, {});  // removes bytes 1..5
    EXPECT_EQ(covered, (SpanList{{2, 5, italic}}));
}

TEST(RichText, plain_edits_of_unstyled_text_change_nothing) {
    SpanList list;
    // A span with the default style is not stored.
    core::replace_range(list, 0, 0, 10, {{0, 10, {}}});
    EXPECT_TRUE(list.empty());
}

TEST(RichText, pasting_styled_text_moves_its_spans_to_the_caret) {
    SpanList list{{0, 2, italic}};
    // Here the spans count from the start of the pasted text: 1-3 pasted at 4 becomes 5-7.
    core::insert_styled(list, 4, 0, 3, {{1, 3, bold}});
    EXPECT_EQ(list, (SpanList{{0, 2, italic}, {5, 7, bold}}));
    // The last argument is a length. The slice covers bytes 1 to 6, cuts 5-7 to 5-6 and counts
    // from its own start, which gives 4-5.
    EXPECT_EQ(core::slice_spans(list, 1, 5), (SpanList{{0, 1, italic}, {4, 5, bold}}));
}

TEST(RichText, toggle_over_a_half_bold_range_sets_then_clears) {
    SpanList list{{0, 4, bold}};
    // The result tells whether the flag is now set. The range 2-8 is only partly bold, so the
    // first call sets it throughout.
    EXPECT_TRUE(core::toggle_flag(list, 2, 8, core::StyleFlag::bold));
    EXPECT_EQ(list, (SpanList{{0, 8, bold}}));
    EXPECT_FALSE(core::toggle_flag(list, 2, 8, core::StyleFlag::bold));
    SpanList kept;
    // Clearing leaves a span with an empty style, 2-8, in the list, so the comparison leaves such
    // spans out.
    for (const Span& s : list) {
        if (!s.style.empty()) kept.push_back(s);
    }
    EXPECT_EQ(kept, (SpanList{{0, 2, bold}}));
    EXPECT_EQ(core::format_styles(list), "0-2:b;2-8:");

    SpanList untouched{{0, 4, bold}};
    // An empty range changes nothing, yet the answer is still true.
    EXPECT_TRUE(core::toggle_flag(untouched, 3, 3, core::StyleFlag::italic));
    EXPECT_EQ(untouched, (SpanList{{0, 4, bold}}));
}

TEST(RichText, style_at_a_caret_and_in_a_selection) {
    SpanList list{{0, 3, bold}, {5, 8, italic}};
    // With no byte before the caret, the style of the first byte counts.
    EXPECT_EQ(core::style_before(list, 0), bold);
    EXPECT_EQ(core::style_before(list, 3), bold);  // end of a span
    EXPECT_EQ(core::style_before(list, 4), Style{});
    EXPECT_EQ(core::style_before(list, 8), italic);
    // A selection goes by its own bytes, not by the bold byte before it. Without a selection the
    // byte before the caret decides.
    EXPECT_EQ(core::typing_style(list, 3, 6), Style{});
    EXPECT_EQ(core::typing_style(list, 5, 6), italic);
    EXPECT_EQ(core::typing_style(list, 6, 6), italic);
}

TEST(RichText, pieces_fill_gaps_with_the_default_style) {
    SpanList list{{2, 4, bold}, {6, 9, italic}};
    EXPECT_EQ(core::pieces(list, 0, 7), (SpanList{{0, 2, {}}, {2, 4, bold}, {4, 6, {}}, {6, 7, italic}}));
    EXPECT_EQ(core::pieces(list, 3, 10), (SpanList{{3, 4, bold}, {4, 6, {}}, {6, 9, italic}, {9, 10, {}}}));
    EXPECT_TRUE(core::pieces(list, 5, 5).empty());
}

TEST(RichText, saved_form_round_trips) {
    SpanList list{{0, 5, bold}, {6, 11, underline_3}, {12, 20, Style{.size = 18}}, {20, 22, Style{.bold = true, .italic = true, .underline = true}}};
    std::string saved = core::format_styles(list);
    // The fields are flags, colour and size. Trailing defaults are dropped, but a size needs the
    // colour before it, hence the 0 in "12-20::0:18".
    EXPECT_EQ(saved, "0-5:b;6-11:u:3;12-20::0:18;20-22:biu");
    EXPECT_EQ(core::parse_styles(std::string(30, 'x'), saved), list);
    EXPECT_EQ(core::format_styles({}), "");
}

TEST(RichText, reading_skips_damaged_entries_one_by_one) {
    const std::string ten(10, 'x');
    struct Case {
        const char* styles;
        // Of overlapping spans the later one loses the shared part: 3-9 becomes 5-9. A size of 120
        // is dropped while the entry keeps its colour. Unknown flag letters and extra fields are
        // ignored, and entries may come in any order.
        SpanList spans;
    } cases[] = {
        {"0-5:b;3-9:i", {{0, 5, bold}, {5, 9, italic}}},
        {"9-3:b;0-99:b;0-4:;x-4:b;2-4:i", {{2, 4, italic}}},
        {"0-4::300", {}},
        {"0-4::1:120", {{0, 4, Style{.colour = 1}}}},
        {"0-4::1:96", {{0, 4, Style{.colour = 1, .size = 96}}}},
        {"+1-+3:xbx:::extra", {{1, 3, bold}}},
        {"5-8:i;0-5:b", {{0, 5, bold}, {5, 8, italic}}},
        {"0-3:b;3-6:b", {{0, 6, bold}}},
        {"0-3:b;;garbage;0-5", {{0, 3, bold}}},
        {"99999999999999999999-3:b", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(core::parse_styles(ten, c.styles), c.spans) << c.styles;
}

TEST(RichText, spans_that_split_a_character_are_skipped) {
    // The literal is split because "b" is a hex digit and would otherwise become part of the
    // escape \xA9.
    std::string text = "a\xC3\xA9" "b";  // a, é (two bytes), b
    EXPECT_TRUE(core::parse_styles(text, "0-2:b").empty());
    EXPECT_TRUE(core::parse_styles(text, "2-4:b").empty());
    EXPECT_EQ(core::parse_styles(text, "1-3:b"), (SpanList{{1, 3, bold}}));
}
