// The resources card's texts and its Processes button.
#include "space/views/resources.h"

#include <gtest/gtest.h>

#include <optional>

#include "frames.h"
#include "ui/widgets/widget_kit.h"

namespace views {
namespace {

// A binary megabyte, 1024 * 1024 bytes, so 1000 of them are still less than one gigabyte.
constexpr std::uint64_t kMB = 1048576;

// The share as passed picks the format, before any rounding: 9.96 is below 10, so it keeps its
// decimal and reads "10.0%", while 10.0 itself drops it and reads "10%".
TEST(ResourcesCard, cpu_share_reads_one_decimal_below_ten_per_cent) {
    const std::pair<float, const char*> rows[] = {
        {0.0f, "0.0% of all CPU"}, {4.2f, "4.2% of all CPU"},  {9.94f, "9.9% of all CPU"},
        {9.96f, "10.0% of all CPU"}, {10.0f, "10% of all CPU"}, {37.4f, "37% of all CPU"},
        {100.0f, "100% of all CPU"},
    };
    for (auto [share, text] : rows) EXPECT_EQ(cpu_value_text(true, share), text) << share;
    // While the share is not known the number is ignored: 50 gives the ellipsis, not "50%".
    EXPECT_EQ(cpu_value_text(false, 50), "\xE2\x80\xA6");
}

// The unit depends on the rounded megabytes, unlike the CPU format. 999.75 MB rounds to 1,000 and
// so moves to gigabytes, where 999.75 / 1024 = 0.976 reads "1.0 GB"; chosen by the raw value it
// would read "1000 MB".
TEST(ResourcesCard, memory_reads_megabytes_below_a_thousand_else_gigabytes) {
    const std::pair<std::uint64_t, const char*> rows[] = {
        {0, "0 MB"},
        {999 * kMB, "999 MB"},
        {1000 * kMB, "1.0 GB"},
        {999 * kMB + kMB * 3 / 4, "1.0 GB"},  // rounds up to 1,000 MB
        {16 * 1024 * kMB, "16.0 GB"},
        {1536 * kMB, "1.5 GB"},
    };
    for (auto [bytes, text] : rows) EXPECT_EQ(memory_amount(bytes), text) << bytes;
    EXPECT_EQ(memory_value_text(512 * kMB, 16 * 1024 * kMB), "512 MB of 16.0 GB");
    EXPECT_EQ(memory_value_text(512 * kMB, 0), "\xE2\x80\xA6");
}

// Both limits belong to the higher tone: 0.75 already warns and 0.9 is already danger.
TEST(ResourcesCard, meter_tone_warns_from_three_quarters_and_alarms_from_nine_tenths) {
    EXPECT_EQ(meter_tone(0.0f), quorl::kToneNeutral);
    EXPECT_EQ(meter_tone(0.7499f), quorl::kToneNeutral);
    EXPECT_EQ(meter_tone(0.75f), quorl::kToneWarning);
    EXPECT_EQ(meter_tone(0.8999f), quorl::kToneWarning);
    EXPECT_EQ(meter_tone(0.9f), quorl::kToneDanger);
    EXPECT_EQ(meter_tone(1.0f), quorl::kToneDanger);
}

TEST(ResourcesCard, process_button_counts_and_asks_for_the_list) {
    test::Frames frames;
    ResourcesInputs in;
    in.cpu_known = true;
    in.cpu_share = 4.2f;
    in.memory_used = 512 * kMB;
    in.memory_total = 1024 * kMB;
    // The card answers anew on each call, and the view may run again after the frame that saw the
    // press. Or-ing the answers keeps a press; plain assignment would let a later frame overwrite
    // it.
    bool asked = false;
    bool stack = false;
    frames.view = [&] {
        const ResourcesAsk ask = resources_card(frames.ctx, in);
        asked = asked || ask.processes;
        stack = stack || ask.stack;
    };

    frames.frames(2);
    EXPECT_TRUE(frames.shows("Resources"));
    EXPECT_TRUE(frames.shows("4.2% of all CPU"));
    EXPECT_TRUE(frames.shows("512 MB of 1.0 GB"));
    EXPECT_FALSE(frames.shows("0 processes"));

    in.processes = 1;
    frames.frames(2);
    EXPECT_TRUE(frames.shows("1 process"));
    in.processes = 3;
    frames.frames(2);
    // Counts the text nodes whose whole text is the glyph. A node stores an offset and a length
    // into the text arena that all nodes share, so its text is cut out of there.
    const auto glyphs = [&frames] {
        int n = 0;
        for (const quorl::Node& node : frames.ctx.nodes)
            n += (node.flags & quorl::kTextNode) &&
                 std::string_view(frames.ctx.text_arena).substr(node.text_start, node.text_length) == "\xEE\x94\xA9";
        return n;
    };
    EXPECT_EQ(glyphs(), 1);  // the memory meter's only
    ASSERT_TRUE(frames.click("3 processes"));
    EXPECT_TRUE(asked);
    EXPECT_FALSE(stack);

    // The Stack button is named, on a row of its own.
    EXPECT_FALSE(frames.shows("Stack"));
    in.stack_button = true;
    frames.frames(2);
    ASSERT_TRUE(frames.click("Stack"));
    EXPECT_TRUE(stack);
}

// The first sample adds the process count to the header: the Stack button
// stays where it was, so a click aimed at it while the sample comes lands on it.
TEST(ResourcesCard, the_stack_button_stays_put_when_the_process_count_comes) {
    test::Frames frames;
    ResourcesInputs in;
    in.stack_button = true;
    frames.view = [&] { resources_card(frames.ctx, in); };
    const auto stack_x = [&frames]() -> std::optional<float> {
        if (const auto at = frames.where("Stack")) return at->first;
        return std::nullopt;
    };
    frames.frames(2);
    const std::optional<float> before = stack_x();
    ASSERT_TRUE(before);
    in.processes = 3;
    frames.frames(2);
    ASSERT_TRUE(frames.shows("3 processes"));
    ASSERT_TRUE(stack_x());
    EXPECT_FLOAT_EQ(*stack_x(), *before);
}

TEST(ResourcesCard, a_meter_value_too_wide_for_the_card_is_cut_with_its_whole_text_on_hover) {
    test::Frames frames;
    ResourcesInputs in;
    in.cpu_known = true;
    in.cpu_share = 42.0f;
    // 15,974 / 1024 = 15.6 and 31,948 / 1024 = 31.2, which gives the long text looked for below.
    in.memory_used = 15'974 * kMB;
    in.memory_total = 31'948 * kMB;
    constexpr float kCardWidth = 150;
    // A clipping column of fixed width sets the limit the card has to fit into. It must be closed
    // after the card, within the same frame.
    frames.view = [&] {
        quorl::Style card;
        card.width = quorl::fixed(kCardWidth);
        card.height = quorl::fixed(300);
        card.clip = true;
        quorl::column(frames.ctx, card);
        resources_card(frames.ctx, in);
        quorl::end_container(frames.ctx);
    };
    frames.frames(3);
    const std::string value = "15.6 GB of 31.2 GB";
    // The node keeps its full text in the arena even when it is drawn cut, so the search uses the
    // whole value; x, w and h tell how it was fitted.
    const quorl::Node* shown = nullptr;
    for (const quorl::Node& n : frames.ctx.nodes)
        if ((n.flags & quorl::kTextNode) &&
            std::string_view(frames.ctx.text_arena).substr(n.text_start, n.text_length) == value)
            shown = &n;
    ASSERT_NE(shown, nullptr);
    EXPECT_LE(shown->h, 20.0f) << "on one line, not wrapped under the card's edge";
    EXPECT_LE(shown->x + shown->w, kCardWidth + 0.5f) << "cut inside the card, where its ellipsis shows";
    // The pointer rests on the middle of the text as shown, and frames then pass without it
    // moving. The loop ends once the tooltip was shown in the current frame, or after 120 frames,
    // which is 2 seconds.
    quorl::mouse_move(frames.ctx, static_cast<std::int32_t>(shown->x + shown->w / 2),
                      static_cast<std::int32_t>(shown->y + shown->h / 2), 1);
    // Frames until the tooltip's delay has passed (each is 1/60 s).
    for (int i = 0; i < 120 && frames.ctx.tooltip.shown_frame != frames.ctx.frame; ++i) frames.frame();
    EXPECT_EQ(frames.ctx.tooltip.shown_frame, frames.ctx.frame) << "no tooltip on hover";
    EXPECT_EQ(frames.ctx.tooltip.text, value) << "the whole text shows on hover";
}

}  // namespace
}  // namespace views
