#include "space/views/fingerprint.h"

#include <gtest/gtest.h>

#include <functional>

namespace views {
namespace {

FrameInput sample() {
    FrameInput in;
    in.client_width = 1280;
    in.client_height = 800;
    in.scale = 1.25f;
    in.flags.tabs.push_back({"tessaloo", 0, true, false, false});
    in.colours.ui_background = 0x1e1e1e;
    in.colours.accent = 0x3b82f6;
    in.colours.green = 0x22c55e;
    in.log_lines = {{"first", 1}, {"second", 2}};
    return in;
}

TEST(Fingerprint, equal_inputs_give_equal_fingerprints) {
    EXPECT_EQ(fingerprint(sample()), fingerprint(sample()));
}

TEST(Fingerprint, every_change_that_shows_changes_it) {
    const std::uint64_t base = fingerprint(sample());
    const std::pair<const char*, std::function<void(FrameInput&)>> changes[] = {
        {"one pixel wider", [](FrameInput& i) { i.client_width += 1; }},
        {"one pixel higher", [](FrameInput& i) { i.client_height += 1; }},
        {"another scale", [](FrameInput& i) { i.scale = 1.5f; }},
        {"another accent", [](FrameInput& i) { i.colours.accent = 0x3b82f7; }},
        {"another green", [](FrameInput& i) { i.colours.green = 0x22c55f; }},
        {"another text on accent", [](FrameInput& i) { i.colours.on_accent = 0x121212; }},
        {"a tab renamed", [](FrameInput& i) { i.flags.tabs[0].name = "tessaloo2"; }},
        {"a tab added", [](FrameInput& i) { i.flags.tabs.push_back({}); }},
        {"a log line changed", [](FrameInput& i) { i.log_lines[1].revision = 3; }},
        {"a log line added", [](FrameInput& i) { i.log_lines.push_back({"third", 3}); }},
        {"maximised", [](FrameInput& i) { i.flags.maximised = true; }},
    };
    for (const auto& [what, change] : changes) {
        FrameInput in = sample();
        change(in);
        EXPECT_NE(fingerprint(in), base) << what;
    }
}

TEST(Fingerprint, colours_the_theme_step_never_reads_leave_it) {
    FrameInput in = sample();
    in.colours.background = 0x123456;
    in.colours.selection = 0x654321;
    EXPECT_EQ(fingerprint(in), fingerprint(sample()));
}

TEST(Fingerprint, an_absent_part_differs_from_an_all_zero_one) {
    FrameInput absent = sample(), zero = sample();
    zero.log_panel = LogPanel{};
    EXPECT_NE(fingerprint(absent), fingerprint(zero));
    FrameInput no_name = sample(), empty_name = sample();
    empty_name.flags.workspace_name = "";
    EXPECT_NE(fingerprint(no_name), fingerprint(empty_name));
}

TEST(Fingerprint, texts_are_delimited) {
    FrameInput a = sample(), b = sample();
    a.flags.theme_names = {"ab", "c"};
    b.flags.theme_names = {"a", "bc"};
    EXPECT_NE(fingerprint(a), fingerprint(b));
}

}  // namespace
}  // namespace views
