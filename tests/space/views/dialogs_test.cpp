#include "space/views/dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frames.h"
#include "space/views/approval.h"
#include "ui/widgets/sheet.h"

namespace views {
namespace {

using test::Frames;

TEST(DialogFooters, save_and_rename_follow_the_trimmed_text) {
    struct Case {
        const char* text;
        bool empty_allowed;
        bool sent;
    };
    const Case cases[] = {{"   ", false, false}, {" name ", false, true}, {"", true, true}, {"", false, false}};
    for (const Case& c : cases) {
        Frames f;
        bool cancel = false, rename = false, sent = false;
        f.view = [&] {
            quorl::Style root;
            quorl::open_node(f.ctx, root);
            rename_dialog_footer(f.ctx, cancel, rename, c.empty_allowed, c.text);
            sent = sent || rename;
            quorl::end_container(f.ctx);
        };
        f.frames(3);
        ASSERT_TRUE(f.click("Rename"));
        EXPECT_EQ(sent, c.sent) << '"' << c.text << '"';
    }
}

TEST(DialogFooters, enter_in_the_key_field_keeps_the_save_flag) {
    Frames f;
    bool cancel = false, save = true;
    f.view = [&] {
        quorl::Style root;
        quorl::open_node(f.ctx, root);
        api_key_dialog_footer(f.ctx, cancel, save, "   ");
        quorl::end_container(f.ctx);
    };
    f.frame();
    EXPECT_TRUE(save);  // ORed in: the owner checks the trimmed key again
    EXPECT_FALSE(cancel);
}

TEST(DialogFooters, project_files_save_only_when_something_changed) {
    EXPECT_FALSE(files_changed({"a", "b"}, {"a", "b"}));
    EXPECT_TRUE(files_changed({"a", "b!"}, {"a", "b"}));
    EXPECT_TRUE(files_changed({"a"}, {"a", "b"}));
    EXPECT_FLOAT_EQ(scrolling_body_height(500), 300);
    EXPECT_FLOAT_EQ(scrolling_body_height(250), 120);
    EXPECT_EQ(trim_text("\t x y \n"), "x y");
}

TEST(CommandApproval, every_character_of_a_long_command_is_laid_out) {
    std::string commands;
    for (int line = 0; line < 300; ++line) {
        for (int i = 0; i < 100; ++i) commands += "a; ";  // a token or two every three characters
        commands += "\xC3\xA9";                            // and one two-byte character
        commands.resize(commands.size() + 97, 'x');
        commands += '\n';
    }
    commands.pop_back();
    const auto rows = wrap_rows(commands, 60);
    std::size_t bytes = 0, lines = 0;
    for (const CommandRow& row : rows) {
        bytes += row.end - row.start;
        if (row.start == 0) ++lines;
    }
    EXPECT_EQ(lines, 300u);
    EXPECT_EQ(bytes + 299, commands.size());  // every byte but the line feeds
    // Past the highlighter's kept tokens the text is a plain run, never dropped.
    const std::string_view first(commands.data(), commands.find('\n'));
    bool in_comment = false;
    const auto runs = colour_runs(first, "sh", in_comment);
    ASSERT_FALSE(runs.empty());
    std::size_t at = 0;
    for (const ColourRun& run : runs) {
        EXPECT_EQ(run.start, at);
        at = run.end;
    }
    EXPECT_EQ(at, first.size());
    EXPECT_EQ(runs.back().kind, 0);
}

TEST(CommandApproval, limit_scrolling_and_two_clicks) {
    EXPECT_FLOAT_EQ(command_view_limit(300), 90);
    EXPECT_FLOAT_EQ(command_view_limit(1000), 240);
    EXPECT_FLOAT_EQ(command_view_limit(400), 140);
    Frames f;
    ApprovalRequest request;
    request.reason = "The build needs its tools.";
    request.shell = "sh";
    request.height = 800;
    for (int i = 0; i < 40; ++i) request.commands += "echo " + std::to_string(i) + "\n";
    std::uint8_t decision = undecided;
    f.view = [&] {
        quorl::Style root;
        root.width = quorl::fixed(460);
        quorl::open_node(f.ctx, root);
        command_approval_body(f.ctx, request);
        quorl::sheet_actions(f.ctx);
        command_approval_footer(f.ctx, decision);
        quorl::end_container(f.ctx);
        quorl::end_container(f.ctx);
    };
    f.frames(3);
    EXPECT_TRUE(f.shows("sh"));
    EXPECT_FALSE(f.shows("Sample"));
    // The command's lines in view are named where they show (the view dump).
    bool first_line_named = false;
    for (const quorl::PaintedText& p : f.ctx.painted_texts)
        first_line_named = first_line_named || quorl::painted_text(f.ctx, p) == "echo 0";
    EXPECT_TRUE(first_line_named);
    const quorl::Rect text = quorl::rect_of(f.ctx, quorl::id_from_label(f.ctx, "approval-text"));
    EXPECT_GT(text.height, 240);  // taller than the view: it scrolls
    ASSERT_TRUE(f.click("Approve and run"));
    EXPECT_EQ(decision, undecided);  // one click only arms it
    ASSERT_TRUE(f.click("Click again to run"));
    EXPECT_EQ(decision, 1);
    decision = undecided;
    ASSERT_TRUE(f.click("Deny"));
    EXPECT_EQ(decision, 0);
}

// A 300-line command of 400-character lines, each line past the
// highlighter's kept tokens: scrolling from the top to the end draws every
// character (and every line number) once it is in view, and one click on
// "Approve and run" does not approve it.
TEST(CommandApproval, a_long_command_is_drawn_whole_by_scrolling_and_one_click_never_approves) {
    constexpr int kLines = 300, kWidth = 400;
    std::string commands;
    for (int line = 0; line < kLines; ++line) {
        for (int i = 0; i < kWidth / 2; ++i) commands += "x;";  // two tokens every two characters
        commands += '\n';
    }
    commands.pop_back();
    std::size_t digits = 0;
    for (int line = 1; line <= kLines; ++line) digits += std::to_string(line).size();

    Frames f;
    f.ctx.theme.motion_scale = 0;  // the scroll jumps to each wheel's target
    ApprovalRequest request;
    request.reason = "The build needs its tools.";
    request.shell = "sh";
    request.height = 800;
    request.commands = commands;
    std::uint8_t decision = undecided;
    bool approved = false;
    f.view = [&] {
        quorl::Style root;
        root.width = quorl::fixed(460);
        quorl::open_node(f.ctx, root);
        command_approval_body(f.ctx, request);
        quorl::sheet_actions(f.ctx);
        approved = command_approval_footer(f.ctx, decision) || approved;
        quorl::end_container(f.ctx);
        quorl::end_container(f.ctx);
    };
    f.frames(3);
    const std::uint32_t text_id = quorl::id_from_label(f.ctx, "approval-text");
    quorl::Rect view{};
    for (const quorl::Node& n : f.ctx.nodes)
        if (n.first_child >= 0 && f.ctx.nodes[std::size_t(n.first_child)].id == text_id) view = {n.x, n.y, n.w, n.h};
    ASSERT_GT(view.height, 0);
    EXPECT_LE(view.height, 240);  // the view's limit: the rest is reached by scrolling

    // Glyphs seen per row of the command text (20 units a row, after 10 of
    // padding), the most seen in any frame.
    std::vector<std::size_t> seen;
    float last_top = 1;
    for (int step = 0; step < 2000; ++step) {
        const quorl::Rect text = quorl::rect_of(f.ctx, text_id);
        std::vector<std::size_t> now;
        const auto& v = f.ctx.draw.vertices;
        for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
            if (v[i].params[1] != float(quorl::DrawKind::Textured)) continue;
            const float top = v[i].pos[1], bottom = v[i + 2].pos[1];
            if (bottom <= view.y || top >= view.y + view.height || v[i].pos[0] < view.x) continue;
            const auto row = static_cast<std::size_t>(std::max(0.0f, std::floor((top - text.y - 10) / 20)));
            if (now.size() <= row) now.resize(row + 1);
            ++now[row];
        }
        if (seen.size() < now.size()) seen.resize(now.size());
        for (std::size_t r = 0; r < now.size(); ++r) seen[r] = std::max(seen[r], now[r]);
        if (text.y == last_top) break;  // the end: the wheel moves it no more
        last_top = text.y;
        quorl::mouse_move(f.ctx, static_cast<std::int32_t>(view.x + view.width / 2),
                          static_cast<std::int32_t>(view.y + view.height / 2), 1);
        quorl::mouse_wheel(f.ctx, 0, -4);  // 176 units: less than the view less a row
        f.frame();
    }
    std::size_t glyphs = 0;
    for (std::size_t n : seen) glyphs += n;
    EXPECT_EQ(glyphs, commands.size() - (kLines - 1) + digits) << "every character and line number is drawn";

    ASSERT_TRUE(f.click("Approve and run"));
    EXPECT_EQ(decision, undecided);
    EXPECT_FALSE(approved) << "one click only arms it";
}

}  // namespace
}  // namespace views
