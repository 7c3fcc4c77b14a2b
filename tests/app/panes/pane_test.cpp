/*
 * Drives panes through the app's own entry points, with no real window and no program behind them.
 * window_with_panes builds an App; a test then feeds bytes to a pane's grid with vt_parse or
 * apply_pane_output, or sets the pointer and modifiers and calls route_key, route_button or
 * route_pointer_move. Results are read from the App's state or from the pixels in screen.frame.
 * Steps within a test often build on the state left by earlier ones, so their order matters.
 */
#include "app/panes/pane.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/layout.h"
#include "app/app.h"
#include "app/frame.h"
#include "app/panes/input.h"
#include "app/panes/panepointer.h"
#include "app/route.h"
#include "term/vt.h"
#include "tests/core/temp_folder.h"

namespace {

// An App with a 1280 x 800 window and panes that run no program.
app::App window_with_panes(std::size_t count) {
    app::App app;
    app.settings.palettes = core::builtin_palettes();
    app.screen.frame_width = 1280;
    app.screen.frame_height = 800;
    // Tests take cell_width and line_height from this font for their expected sizes and pointer
    // positions, and fit_terminals fits nothing without a cell width.
    app.terminals.pane_fonts.current.pane = std::make_unique<render::SizedFont>(app::terminal_font(app::SettingChoices{0, 2, 0, 0}, 1));
    for (std::size_t i = 0; i < count; ++i) {
        app::Pane pane;
        // Ids start at 10, so an id is not an index: the second pane has index 1 and id 11.
        pane.id = 10 + i;
        pane.grid = term::new_terminal(80, 24);
        app.terminals.panes.push_back(std::move(pane));
    }
    return app;
}

}  // namespace

TEST(Panes, notes_are_read_and_written_through_the_relay_calls) {
    app::App app = window_with_panes(2);
    struct Step {
        std::uint64_t pane;
        std::string operation, text;
        bool ok;
        std::string body;
    };
    // The steps run in order on the same notes, so each body depends on the writes before it. Pane
    // 10 reads empty while 11 holds "first second", which shows that a note belongs to one pane. A
    // failed call puts its reason in the body.
    const Step steps[] = {
        {11, "write", "first", true, ""},
        {11, "append", " second", true, ""},
        {11, "read", "", true, "first second"},
        {10, "read", "", true, ""},
        {11, "clear", "", true, ""},
        {11, "read", "", true, ""},
        {99, "read", "", false, "no pane 99 in this window"},
        {10, "erase", "", false, "unknown note operation \"erase\""},
    };
    for (const Step& s : steps) {
        term::NoteReply reply = app::answer_note(app.terminals, app.notes, app.screen, {s.pane, s.operation, s.text});
        EXPECT_EQ(reply.ok, s.ok) << s.operation;
        EXPECT_EQ(reply.body, s.body) << s.operation;
    }
}

TEST(Panes, terminals_fit_their_cards_once) {
    app::App app = window_with_panes(2);
    // Set before the first fit so that the check below can see the resize drop it.
    app.terminals.panes[0].selection = app::CellSelection{0, 0, 0, 3};
    const std::int32_t cw = app.terminals.pane_fonts.current.pane->cell_width, lh = app.terminals.pane_fonts.current.pane->line_height;
    ASSERT_GT(cw, 0);
    EXPECT_TRUE(app::fit_terminals(app));
    // Two cards side by side in the content area (8, 48, 1264, 744) with an 8 px gap.
    const std::int32_t left_text = 628 - 50, right_text = 628 - 50, text_h = 744 - 42 - 49;
    // The 1264 px content less the 8 px gap leaves 1256, or 628 for each card. Taking off 50
    // leaves 578 px of text width, and the height is 744 - 42 - 49 = 653 px. Integer division
    // drops the part of a cell that is left over.
    EXPECT_EQ(app.terminals.panes[0].grid.cols, left_text / cw);
    EXPECT_EQ(app.terminals.panes[1].grid.cols, right_text / cw);
    EXPECT_EQ(app.terminals.panes[0].grid.rows, text_h / lh);
    EXPECT_FALSE(app.terminals.panes[0].selection) << "a resize drops the selection";
    EXPECT_FALSE(app::fit_terminals(app)) << "nothing changes the second time";

    // A window too small for two columns keeps the old size; a font without
    // a cell size fits nothing.
    const int cols = app.terminals.panes[0].grid.cols;
    // By the same sums a 130 px window leaves 114 px of content, 53 px for each card and 3 px of
    // text.
    app.screen.frame_width = 130;
    EXPECT_FALSE(app::fit_terminals(app));
    EXPECT_EQ(app.terminals.panes[0].grid.cols, cols);
    app.screen.frame_width = 1280;
    // The new height would change the row count, so the false below comes from the zero cell width
    // and not from an unchanged size.
    app.screen.frame_height = 600;
    app.terminals.pane_fonts.current.pane->cell_width = 0;
    EXPECT_FALSE(app::fit_terminals(app));
}

TEST(Panes, focus_moves_between_shown_panes_and_to_the_nearest_after_a_close) {
    app::App app = window_with_panes(4);
    // Puts all four panes on screen, so Ctrl+Tab can go from index 3 round to 0.
    app.settings.derived.four_per_screen = true;
    app.terminals.focused = 3;
    app.terminals.modifiers = {false, true, false};
    app::route_key(app, plat::KeyCode::Tab);
    EXPECT_EQ(app.terminals.focused, 0u) << "Ctrl+Tab wraps to the first pane shown";
    app::route_key(app, plat::KeyCode::Tab);
    EXPECT_EQ(app.terminals.focused, 1u);

    // The flags are Shift, Ctrl and Alt: Shift is now held too, which turns the arrow key into a
    // move of the pane.
    app.terminals.modifiers = {true, true, false};
    app::route_key(app, plat::KeyCode::Right);
    EXPECT_EQ(app.terminals.focused, 2u);
    // The order is now 10, 12, 11, 13, and the focus went along with pane 11 from index 1 to 2.
    EXPECT_EQ(app.terminals.panes[2].id, 11u) << "Ctrl+Shift+Right moves the pane one place on";

    // Closes the focused pane 11. Its neighbours 12 and 13 are equally near, so the lower index
    // wins and 12 gets the focus.
    app::remove_pane(app, 2, false);
    ASSERT_EQ(app.terminals.panes.size(), 3u);
    EXPECT_EQ(app.terminals.panes[app.terminals.focused].id, 12u) << "the nearer neighbour, the lower index on a tie";
    app.terminals.focused = 0;
    app::remove_pane(app, 2, false);
    EXPECT_EQ(app.terminals.focused, 0u) << "another pane's close leaves the focus";
}

TEST(Panes, a_partial_frame_paints_only_its_region) {
    app::App app = window_with_panes(1);
    // The grid is fitted before the text is parsed, so the text is laid out at the size the card
    // shows.
    app::fit_terminals(app);
    term::vt_parse(app.terminals.panes[0].grid, "some text");
    app::paint_frame(app);
    // A copy of the full frame is the reference: inside the region the partial paint must give
    // these same pixels.
    std::vector<std::uint32_t> whole = app.screen.frame;
    ASSERT_EQ(whole.size(), 1280u * 800u);

    const std::uint32_t mark = 0x00FF00FF;
    // Floods the frame with one colour, so a pixel painted outside the region shows up as a lost
    // mark.
    std::fill(app.screen.frame.begin(), app.screen.frame.end(), mark);
    app::paint_frame(app, core::Rect{100, 200, 50, 40});
    // A step of 7 samples 115 x 183 = 21045 points instead of a million, 42 of them inside the
    // region (7 across, 6 down).
    for (std::int32_t y = 0; y < 800; y += 7)
        for (std::int32_t x = 0; x < 1280; x += 7) {
            const std::size_t i = static_cast<std::size_t>(y) * 1280 + static_cast<std::size_t>(x);
            const bool inside = x >= 100 && x < 150 && y >= 200 && y < 240;
            ASSERT_EQ(app.screen.frame[i], inside ? whole[i] : mark) << x << "," << y;
        }
}

TEST(Panes, output_reports_the_bell_and_clipboard_and_keeps_a_scrolled_view_still) {
    app::Pane pane;
    pane.grid = term::new_terminal(20, 3);
    // The byte 0x07 is the terminal bell; apply_pane_output hands it back as an effect for the
    // caller to act on.
    app::OutputEffects effects = app::apply_pane_output(pane, "ding\x07");
    EXPECT_TRUE(effects.bell);
    EXPECT_FALSE(app::apply_pane_output(pane, "x").bell) << "the bell is taken once";

    // OSC 52 is the terminal sequence for setting the clipboard, with its text in base64.
    effects = app::apply_pane_output(pane, "\x1b]52;c;aGVsbG8=\x07");
    ASSERT_TRUE(effects.clipboard_text);
    EXPECT_EQ(*effects.clipboard_text, "hello");

    // Scrolled back two rows: three more lines keep the same rows on screen.
    app::apply_pane_output(pane, "\r\n1\r\n2\r\n3\r\n4\r\n5");
    // Six lines on a grid of 3 rows push three into the scrollback, enough for an offset of 2.
    ASSERT_GE(pane.grid.scrollback.size(), 3u);
    // scroll is the position as a float and view_offset the same position in whole rows; the two
    // are set together to keep them in step.
    pane.scroll = 2;
    pane.grid.view_offset = 2;
    // Three new lines push three rows into the scrollback, so the offset must grow from 2 to 5 for
    // the same text to stay in view.
    app::apply_pane_output(pane, "\r\n6\r\n7\r\n8");
    EXPECT_EQ(pane.grid.view_offset, 5u);
    EXPECT_FLOAT_EQ(pane.scroll, 5);
}

TEST(Panes, the_scrollbar_scrolls_on_a_press_and_follows_a_drag) {
    app::App app = window_with_panes(1);
    app::fit_terminals(app);
    std::string lines;
    for (int i = 0; i < 200; ++i) lines += "line " + std::to_string(i) + "\r\n";
    term::vt_parse(app.terminals.panes[0].grid, lines);
    // Scroll positions count back from the live screen: 0 is live and this size is the oldest row.
    const std::size_t sb = app.terminals.panes[0].grid.scrollback.size();
    ASSERT_GT(sb, 100u);
    // Computed for position 0, the live screen; the test uses its track to aim the pointer.
    auto bar = app::card_scrollbar(app::app_pane_cards(app).at(0).card, sb, app.terminals.panes[0].grid.rows, 0, 1);
    ASSERT_TRUE(bar);

    // A press at the top of the track scrolls fully back; a drag to the bottom returns to the live screen.
    app.pointer.x = bar->track.x + 2;
    // The button handler takes no coordinates and works from app.pointer, so the position is set
    // before the press.
    app.pointer.y = bar->track.y;
    app::route_button(app, 0, false);
    EXPECT_FLOAT_EQ(app.terminals.panes[0].scroll, static_cast<float>(sb));
    EXPECT_EQ(app.terminals.panes[0].grid.view_offset, sb);
    EXPECT_FALSE(app.terminals.panes[0].selection) << "no selection starts on the scrollbar";

    app.pointer.cursor_shape = app::cursor::arrow;  // as the window already shows it: nothing to set
    // The pointer goes 50 px below the track: the drag goes on outside it and the position stops
    // at 0.
    app::route_pointer_move(app, bar->track.x + 2, bar->track.y + bar->track.h + 50);
    EXPECT_FLOAT_EQ(app.terminals.panes[0].scroll, 0);
    app::route_button(app, 0, true);
    // The release must end the drag, or later pointer moves would go on scrolling.
    EXPECT_FALSE(app.pointer.scroll_drag);
}

TEST(Panes, the_alternate_screen_has_no_scrollbar) {
    std::string lines;
    for (int i = 0; i < 200; ++i) lines += "line " + std::to_string(i) + "\r\n";
    app::App app = window_with_panes(1);
    app::fit_terminals(app);
    // Mode 1049 switches to the alternate screen after the history is written, so the pane keeps
    // over 100 rows that a scrollbar could show.
    term::vt_parse(app.terminals.panes[0].grid, lines + "\x1b[?1049h");
    ASSERT_GT(app.terminals.panes[0].grid.scrollback.size(), 100u);
    // The reference pane is on the alternate screen too but has no history. If the two frames
    // match over the track, nothing of a scrollbar was drawn.
    app::App plain = window_with_panes(1);
    app::fit_terminals(plain);
    term::vt_parse(plain.terminals.panes[0].grid, "\x1b[?1049h");

    const core::Rect card = app::app_pane_cards(app).at(0).card;
    // The geometry alone still yields a bar here, because card_scrollbar is given sizes and not
    // the screen in use. Painting and pointer handling have to leave it out themselves.
    auto bar = app::card_scrollbar(card, app.terminals.panes[0].grid.scrollback.size(), app.terminals.panes[0].grid.rows, 0, 1);
    ASSERT_TRUE(bar);
    app::paint_frame(app);
    app::paint_frame(plain);
    for (std::int32_t y = bar->track.y; y < bar->track.y + bar->track.h; ++y)
        for (std::int32_t x = bar->track.x; x < bar->track.x + bar->track.w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * 1280 + static_cast<std::size_t>(x);
            ASSERT_EQ(app.screen.frame[i], plain.screen.frame[i]) << "the track is bare at " << x << "," << y;
        }

    app.pointer.x = bar->track.x + 2;
    app.pointer.y = bar->track.y;
    app::route_button(app, 0, false);
    app::route_button(app, 0, true);
    EXPECT_FLOAT_EQ(app.terminals.panes[0].scroll, 0) << "a press where the track would be does not scroll";
    EXPECT_FALSE(app.pointer.scroll_drag);
}

TEST(Panes, titles_follow_the_shell_folder_unless_the_pane_keeps_its_own) {
    app::Pane pane;
    pane.title = "Terminal 3";
    EXPECT_EQ(app::pane_title(pane), "Terminal 3");
    // The ending slash does not count: the title is the last part that has a name. Backslash paths
    // are split the same way.
    pane.grid.folder = "/home/ada/projects/engine/";
    EXPECT_EQ(app::pane_title(pane), "engine");
    pane.grid.folder = "C:\\Users\\ada\\site";
    EXPECT_EQ(app::pane_title(pane), "site");
    // The root has no last part, so the pane's own title comes back.
    pane.grid.folder = "/";
    EXPECT_EQ(app::pane_title(pane), "Terminal 3");
    pane.grid.folder = "/srv/web";
    // With this flag the pane's title wins although a folder is known.
    pane.custom_title = true;
    pane.title = "server";
    EXPECT_EQ(app::pane_title(pane), "server");

    // The custom title changes nothing here. The folder reported to the grid comes first, then
    // start_folder, then the fallback checked last.
    EXPECT_EQ(app::pane_folder(pane), "/srv/web");
    pane.grid.folder.reset();
    pane.start_folder = "/tmp/start";
    EXPECT_EQ(app::pane_folder(pane), "/tmp/start");
    pane.start_folder.reset();
    EXPECT_TRUE(app::pane_folder(pane)) << "the program's own folder";
}

TEST(Panes, a_shell_that_ended_at_once_is_named_with_its_exit_code_and_last_line) {
    app::Pane pane;
    pane.grid = term::new_terminal(40, 4);
    pane.program.program = "cmd.exe";
    // With nothing printed, the sentence ends after the exit code and has no colon part.
    EXPECT_EQ(app::ended_at_once_notice(pane, 1),
              "The shell cmd.exe ended as soon as it started (exit code 1). Ctrl+Shift+N opens a new terminal.");
    // The notice quotes the last line that has text, with the spaces around it trimmed; the empty
    // line after it is passed over.
    app::apply_pane_output(pane, "starting\r\n  no console found  \r\n");
    // As an int this code is negative (-1073741502), but the notice prints it unsigned, as
    // 3221225794.
    EXPECT_EQ(app::ended_at_once_notice(pane, static_cast<int>(0xC0000142u)),
              "The shell cmd.exe ended as soon as it started (exit code 3221225794): no console found. "
              "Ctrl+Shift+N opens a new terminal.");
}

TEST(Panes, a_typed_cd_command_offers_folders_that_the_keys_pick_and_dismiss) {
    namespace fs = std::filesystem;
    const fs::path folder = make_unique_temp_folder("tessaloo-pane-suggestions");
    // Two names share the prefix "src" and one does not, so a right match lists exactly two.
    for (const char* name : {"src1", "src2", "docs"}) fs::create_directories(folder / name);
    app::App app = window_with_panes(1);
    app::Pane& pane = app.terminals.panes[0];
    // The grid has no folder of its own here, so the names are looked up under start_folder.
    pane.start_folder = folder.string();

    term::vt_parse(pane.grid, "$ cd s");
    app::refresh_folder_suggestions(pane);
    EXPECT_FALSE(pane.suggestions) << "one typed character is too little to match";
    term::vt_parse(pane.grid, "rc2");
    app::refresh_folder_suggestions(pane);
    EXPECT_FALSE(pane.suggestions) << "the one match is what was typed";
    // A backspace moves the cursor left and erases nothing. The typed text counts up to the
    // cursor, so "src2" becomes "src" and both folders match.
    term::vt_parse(pane.grid, "\b");
    app::refresh_folder_suggestions(pane);
    ASSERT_TRUE(pane.suggestions);
    EXPECT_EQ(pane.suggestions->candidates, (std::vector<std::string>{"src1", "src2"}));

    // The list opens on row 0, so Up goes round to row 1 and the Down after it returns to 0.
    app::route_key(app, plat::KeyCode::Up);
    EXPECT_EQ(pane.suggestions->selected, 1u) << "Up wraps to the last row";
    app::route_key(app, plat::KeyCode::Down);
    EXPECT_EQ(pane.suggestions->selected, 0u);
    app::refresh_folder_suggestions(pane);
    ASSERT_TRUE(pane.suggestions);

    app::route_key(app, plat::KeyCode::Escape);
    EXPECT_FALSE(pane.suggestions);
    // The dismissal is kept with the text it was made for; without it the next refresh would open
    // the list again at once.
    app::refresh_folder_suggestions(pane);
    EXPECT_FALSE(pane.suggestions) << "dismissed for the same text";
    term::vt_parse(pane.grid, "1");
    app::refresh_folder_suggestions(pane);
    EXPECT_FALSE(pane.dismissed_suggestions) << "a changed text ends the dismissal";

    // Back at "src", the text dismissed before. The list opens because the change to "src1" ended
    // that dismissal.
    term::vt_parse(pane.grid, "\b");
    app::refresh_folder_suggestions(pane);
    ASSERT_TRUE(pane.suggestions);
    app::route_key(app, plat::KeyCode::Tab);
    EXPECT_FALSE(pane.suggestions) << "Tab takes the row and closes the list";

    term::vt_parse(pane.grid, "\r\n$ ls src");
    app::refresh_folder_suggestions(pane);
    EXPECT_FALSE(pane.suggestions) << "only a cd command is completed";

    // A frame with the list open paints it without touching the rest.
    term::vt_parse(pane.grid, "\r\n$ cd src");
    app::refresh_folder_suggestions(pane);
    ASSERT_TRUE(pane.suggestions);
    // window_with_panes loads the pane font alone, so the UI font is added before this frame is
    // painted.
    app.ui.font = std::make_unique<render::SizedFont>(render::load_ui_font(13, false, false));
    app::paint_frame(app, std::nullopt);
    fs::remove_all(folder);
}

TEST(Panes, a_link_under_the_pointer_is_marked_and_shows_the_hand) {
    app::App app = window_with_panes(1);
    // OSC 8 opens a link and an empty one closes it: "site" is linked in columns 0 to 3, and
    // "plain" starts at column 5.
    term::vt_parse(app.terminals.panes[0].grid, "\x1b]8;;https://example.com/\x1b\\site\x1b]8;;\x1b\\ plain");
    auto cards = app::app_pane_cards(app);
    ASSERT_EQ(cards.size(), 1u);
    const core::Rect text = cards[0].text;
    const std::int32_t cell = app.terminals.pane_fonts.current.pane->cell_width;
    const std::int32_t row_y = text.y + app.terminals.pane_fonts.current.pane->line_height / 2;

    // Half a cell in from the left lands in the middle of column 0, whatever the font's width.
    app::route_pointer_move(app, text.x + cell / 2, row_y);
    ASSERT_TRUE(app.pointer.hovered_link);
    EXPECT_EQ(app.pointer.hovered_link->pane, app.terminals.panes[0].id);
    EXPECT_EQ(app.pointer.cursor_shape, app::cursor::hand);
    EXPECT_TRUE(app.screen.dirty) << "the card is repainted with the underline";

    // Cleared so that the last check sees a repaint asked for by leaving the link, not the one
    // from entering it.
    app.screen.dirty.reset();
    app::route_pointer_move(app, text.x + cell * 6 + cell / 2, row_y);  // over "plain"
    EXPECT_FALSE(app.pointer.hovered_link);
    EXPECT_EQ(app.pointer.cursor_shape, app::cursor::ibeam);
    EXPECT_TRUE(app.screen.dirty) << "the underline goes";
}

TEST(Panes, the_command_line_entered_at_the_prompt_names_the_pane_agent) {
    // The name must be the command itself: a prompt in front is skipped and an npx package is
    // recognised, but "echo codex" only mentions it.
    const struct {
        const char* line;
        app::AgentCode agent;
    } lines[] = {
        {"codex", app::AgentCode::Codex},
        {"~/site$ npx -y @anthropic-ai/claude-code", app::AgentCode::ClaudeCode},
        {"tessaloo> claude --resume", app::AgentCode::ClaudeCode},
        {"~/site$ echo codex", app::AgentCode::None},
        {"", app::AgentCode::None},
    };
    for (const auto& c : lines) EXPECT_EQ(app::agent_of_prompt_line(c.line), c.agent) << c.line;

    app::App app = window_with_panes(1);
    // OSC 133 marks the shell's prompt: A where it starts, B where it ends and the typed command
    // begins.
    term::vt_parse(app.terminals.panes[0].grid, "\x1b]133;A\x07$ \x1b]133;B\x07");
    // No program echoes here, so "codex" never reaches the grid and the name must come from the
    // bytes being sent.
    app::send_to_focused_pane(app.terminals, "codex\r");
    EXPECT_EQ(app.terminals.panes[0].agent, app::AgentCode::Codex) << "what is typed with the Enter counts";
    // This time the command is already on the grid after the B mark and only Enter is sent. "ls"
    // is no agent, so the Codex set before is cleared.
    term::vt_parse(app.terminals.panes[0].grid, "\r\n$ \x1b]133;B\x07ls");
    app::send_to_focused_pane(app.terminals, "\r");
    EXPECT_EQ(app.terminals.panes[0].agent, app::AgentCode::None);
}

TEST(Panes, a_pane_dragged_by_its_header_takes_the_place_of_the_card_it_is_dropped_on) {
    app::App app = window_with_panes(4);
    app.settings.derived.four_per_screen = true;
    auto cards = app::app_pane_cards(app);
    ASSERT_EQ(cards.size(), 4u);
    // Copied up front, as the moves below reorder the panes.
    const core::Rect from = cards[0].card, onto = cards[3].card;

    // A press and a release without moving only focuses.
    app.pointer.x = from.x + 30;
    app.pointer.y = from.y + 10;
    app::route_button(app, 0, false);
    // A press on the header only prepares a drag; moving stays false until the pointer has gone
    // far enough.
    ASSERT_TRUE(app.pointer.tab_drag);
    app::route_pointer_move(app, from.x + 31, from.y + 11);
    EXPECT_FALSE(app.pointer.tab_drag->moving) << "under three pixels is not a drag";
    app::route_button(app, 0, true);
    EXPECT_FALSE(app.pointer.tab_drag);
    EXPECT_EQ(app.terminals.panes[0].id, 10u);

    app.pointer.x = from.x + 30;
    app.pointer.y = from.y + 10;
    app::route_button(app, 0, false);
    app::route_pointer_move(app, onto.x + onto.w / 2, onto.y + onto.h / 2);
    ASSERT_TRUE(app.pointer.tab_drag->moving);
    // The target is the index of the card under the pointer, here the centre of the fourth.
    EXPECT_EQ(app::drop_target(app), std::optional<std::size_t>(3));
    app::route_button(app, 0, true);
    // Pane 10 leaves index 0 and goes in at index 3; the three between shift one place down and
    // are not swapped.
    const std::uint64_t order[] = {11, 12, 13, 10};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(app.terminals.panes[i].id, order[i]) << i;
    EXPECT_EQ(app.terminals.focused, 3u) << "the dragged pane keeps the focus";
    EXPECT_FALSE(app::drop_target(app));

    // The focus of another pane follows the shift.
    app.terminals.focused = 2;
    // The focus is on pane 13 at index 2. Moving pane 11 from 0 to 3 gives 12, 13, 10, 11, so the
    // focus must become 1 to stay on 13.
    app::move_pane(app.terminals, app.pointer, app.screen, 0, 3);
    EXPECT_EQ(app.terminals.focused, 1u);
    EXPECT_EQ(app.terminals.panes[3].id, 11u);
}

TEST(Panes, an_agent_pane_draws_its_running_text_proportionally_when_the_setting_asks) {
    // Builds a new App for each frame, so two frames differ only through the setting and the agent
    // passed in.
    auto frame_with = [](std::uint64_t render, app::AgentCode agent) {
        app::App app = window_with_panes(1);
        app.settings.palettes = core::builtin_palettes();
        app.settings.choices[6] = render;
        app.terminals.panes[0].agent = agent;
        // Shows the pane fully at once; a frame caught in a fade could differ for other reasons.
        app.terminals.panes[0].fade = {1, 1, 0, 0};
        term::vt_parse(app.terminals.panes[0].grid, "The agent writes a sentence of plain words here.\r\n");
        app::paint_frame(app, std::nullopt);
        return app.screen.frame;
    };
    // The frame with the setting off is the baseline: an agent pane must differ from it once the
    // setting is on, and a plain pane must not.
    const auto grid = frame_with(0, app::AgentCode::ClaudeCode);
    EXPECT_NE(frame_with(1, app::AgentCode::ClaudeCode), grid) << "software rendering draws prose";
    EXPECT_EQ(frame_with(1, app::AgentCode::None), grid) << "only in a coding agent's pane";
}

TEST(Panes, agent_hooks_mark_a_pane_working_and_then_waiting_for_the_user) {
    const struct {
        // The pane id arrives as text and must be a number to its end, so "11x" is refused. The
        // event name is required too.
        const char* pane;
        const char* json;
        bool read;
    } messages[] = {
        {"11", R"({"hook_event_name":"Stop","session_id":"s1"})", true},
        {"11x", R"({"hook_event_name":"Stop"})", false},
        {"11", R"({"session_id":"s1"})", false},
        {"11", "not json", false},
    };
    for (const auto& m : messages)
        EXPECT_EQ(app::read_hook_event({m.pane, m.json}).has_value(), m.read) << m.pane << " " << m.json;

    app::App app = window_with_panes(2);
    // The events go to pane 11 at index 1, so with the focus on index 0 the user is looking
    // elsewhere.
    app.terminals.focused = 0;
    auto hook = [&](const char* name, std::optional<std::string> session) {
        return app::apply_hook_event(app.terminals, app.screen, app.window.focused, app::HookEvent{11, name, std::move(session)});
    };
    EXPECT_FALSE(hook("UserPromptSubmit", std::nullopt)) << "nothing before a session is known";
    EXPECT_TRUE(hook("UserPromptSubmit", "s1"));
    EXPECT_EQ(app.terminals.panes[1].agent_session, "s1");
    EXPECT_TRUE(app.terminals.panes[1].working);
    // The pane is already marked as working, so a tool call within the turn reports nothing new.
    EXPECT_FALSE(hook("PreToolUse", std::nullopt));
    EXPECT_TRUE(hook("Stop", std::nullopt));
    EXPECT_FALSE(app.terminals.panes[1].working);
    EXPECT_TRUE(app.terminals.panes[1].attention) << "the user looks at another pane";
    app.terminals.focused = 1;
    // Cleared by hand, so a Notification that wrongly asked for attention would be seen.
    app.terminals.panes[1].attention = false;
    EXPECT_TRUE(hook("Notification", std::nullopt));
    EXPECT_FALSE(app.terminals.panes[1].attention) << "the user is looking at it";
    EXPECT_TRUE(hook("SessionEnd", std::nullopt));
    EXPECT_FALSE(app.terminals.panes[1].agent_session);
    EXPECT_FALSE(app::apply_hook_event(app.terminals, app.screen, app.window.focused, app::HookEvent{99, "Stop", "s"})) << "no such pane";
}

TEST(Panes, the_prompt_has_a_caret_marker_that_moves_only_with_the_keyboard) {
    app::App app = window_with_panes(2);
    app.settings.palettes = core::builtin_palettes();
    for (app::Pane& pane : app.terminals.panes) {
        pane.fade = {1, 1, 0, 0};  // fully shown
        // The OSC 133 A mark makes row 0 a prompt. The blanks after it leave the marker's two
        // cells without text, so ink found there belongs to the marker.
        term::vt_parse(pane.grid, "\x1b]133;A\x07   ");
    }
    app.terminals.focused = 0;
    app::paint_frame(app, std::nullopt);
    ASSERT_TRUE(app.screen.caret_marker);
    const core::Rect marker = *app.screen.caret_marker;
    const auto cards = app::app_pane_cards(app);
    // Both panes have a prompt, but the marker sits in the focused one, at the start of its text.
    EXPECT_EQ(marker.x, cards[0].text.x);
    EXPECT_EQ(marker.y, cards[0].text.y);
    EXPECT_EQ(marker.w, 2 * app.terminals.pane_fonts.current.pane->cell_width);
    const std::uint32_t background = app.settings.palettes[static_cast<std::size_t>(app.settings.theme)].background;
    std::size_t inked = 0;
    for (std::int32_t y = marker.y; y < marker.y + marker.h; ++y)
        for (std::int32_t x = marker.x; x < marker.x + marker.w; ++x)
            inked += (app.screen.frame[static_cast<std::size_t>(y * app.screen.frame_width + x)] & 0xFFFFFF) != background;
    EXPECT_GT(inked, 0u) << "its dots are drawn";

    // The pane still has the app's focus; it is the window that lost the keyboard.
    app.window.focused = false;
    app::paint_frame(app, std::nullopt);
    EXPECT_FALSE(app.screen.caret_marker) << "without the keyboard it stands still: nothing to repaint";

    app.window.focused = true;
    term::vt_parse(app.terminals.panes[0].grid, "\x1b[?1049h");
    app::paint_frame(app, std::nullopt);
    EXPECT_FALSE(app.screen.caret_marker) << "a full-screen program has no prompt";
}

TEST(Panes, keys_reach_the_focused_pane_only_while_its_view_shows_it) {
    app::App app = window_with_panes(1);
    app::Pane& pane = app.terminals.panes[0];
    app.terminals.focused = 0;
    // With no program to receive the keys, the return to 0 is the sign that a key reached the
    // pane. The target is set too, so nothing is left to scroll.
    pane.scroll = pane.scroll_target = 5;  // a typed key brings the live screen back
    // The Space view with no space open shows no pane; the project's keeps the focus.
    app.views.open.space_view = true;
    app::route_key(app, std::string("x"));
    app::route_key(app, plat::KeyCode::Enter);
    EXPECT_EQ(pane.scroll, 5) << "keys typed in the Space view do not reach the hidden pane";
    app.views.open.space_view = false;
    app::route_key(app, std::string("x"));
    EXPECT_EQ(pane.scroll, 0) << "back in its view the pane takes them";
}

TEST(Panes, ctrl_tab_passes_over_a_pane_that_is_closing) {
    app::App app = window_with_panes(4);
    app.settings.derived.four_per_screen = true;
    // A closing pane stays in the list and keeps its index, so stepping by one would land on it.
    app.terminals.panes[1].closing = true;  // still fading out on screen
    app.terminals.focused = 0;
    app.terminals.modifiers = {false, true, false};
    app::route_key(app, plat::KeyCode::Tab);
    EXPECT_EQ(app.terminals.focused, 2u);
    app.terminals.panes[3].closing = true;
    // From index 2 the next pane, 3, is closing and the search goes round to 0, which is open.
    app::route_key(app, plat::KeyCode::Tab);
    EXPECT_EQ(app.terminals.focused, 0u) << "it wraps over the closing pane at the end too";
}

TEST(Panes, enter_typed_to_codex_in_zen_mode_marks_it_at_work) {
    struct Case {
        const char* name;
        bool zen;
        app::AgentCode agent;
        const char* screen;  // what the pane shows before the Enter
        bool marked;
    };
    // An Enter counts as a prompt to the agent when the shell is not reading it: after the OSC 133
    // C mark, where a command's output begins, or on the alternate screen. With only the A mark
    // the shell still has the line. The last two cases take away Zen mode and Codex in turn.
    const Case cases[] = {
        {"a prompt to Codex", true, app::AgentCode::Codex, "\x1b]133;A;tessaloo\x07$ codex\r\n\x1b]133;C;tessaloo\x07> fix it", true},
        {"Codex drawing its own screen", true, app::AgentCode::Codex, "\x1b[?1049h> fix it", true},
        {"the line at the shell's prompt", true, app::AgentCode::Codex, "\x1b]133;A;tessaloo\x07$ ls", false},
        {"outside Zen mode", false, app::AgentCode::Codex, "> fix it", false},
        {"another agent", true, app::AgentCode::ClaudeCode, "> fix it", false},
    };
    for (const Case& c : cases) {
        app::App app = window_with_panes(1);
        app.zen.mode = c.zen;
        app.terminals.panes[0].agent = c.agent;
        term::vt_parse(app.terminals.panes[0].grid, c.screen);
        app::route_key(app, plat::KeyCode::Enter);
        // agent_busy is looked up by pane id, 10 for the first pane, not by index. A missing entry
        // and a false one both count as not marked.
        const auto busy = app.zen.agent_busy.find(10);
        EXPECT_EQ(busy != app.zen.agent_busy.end() && busy->second, c.marked) << c.name;
    }
}
