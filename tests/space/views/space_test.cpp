/*
 * Drives the space view and its panels through an overlay, frame by frame, and checks what is
 * drawn and which actions come out. Many tests follow one path: fill a part of the input model,
 * settle until the overlay is at rest, click a text or glyph found in the last frame, then take
 * the actions out. Because taking them empties the list, a later check sees only what happened
 * since. Other tests call the text, rounding and share rules directly, or draw the alert banner
 * without an overlay.
 */
#include "space/views/space.h"

#include <gtest/gtest.h>

#include "frames.h"
#include "screen.h"
#include "space/views/cards.h"
#include "space/views/glyphs.h"
#include "space/views/logpanel.h"
#include "space/views/notes.h"
#include "space/views/picker.h"
#include "space/views/status.h"
#include "ui/widgets/button.h"

namespace views {
namespace {

using test::find_action;
using test::take_action;
using test::Screen;

// The header covers x 100 to 700 and y 200 to 234. The collapse test probes the point (110, 210)
// inside it, so the two must be changed together.
CardItem canvas_card(std::uint32_t node, CardKind kind = CardKind::expanded) {
    CardItem c;
    c.node = node;
    c.kind = kind;
    c.header = {100, 200, 600, 34};
    c.name = "api server";
    c.icon = std::string(glyph::terminal);
    c.number = 3;
    return c;
}

CardItem grid_panel(std::uint32_t node) {
    CardItem c;
    c.node = node;
    c.kind = CardKind::grid_panel;
    c.header = {0, 80, 640, 34};
    c.display_name = "web";
    c.folder = "/home/me/site";
    c.notes_button = true;
    return c;
}

// Starts with a space that is present but empty. The tests write through input.space, so it has to
// hold a value before they do.
struct SpaceScreen : Screen {
    SpaceScreen() { input.space.emplace(); }
};

// Takes the last match, since the title bar is drawn first and may hold the same glyph. When the
// text is missing, the assertion leaves only this function: the calling test goes on, and fails at
// the action it expected.
void click_text(Screen& s, std::string_view text) {
    auto at = s.where_last(text);
    ASSERT_TRUE(at) << text;
    s.click(at->first, at->second);
}

TEST(CardRules, name_space_and_characters) {
    // An activity mark costs the name 84 units. At a width of 100 that would leave next to
    // nothing, so the floor of 40 applies.
    EXPECT_FLOAT_EQ(card_name_space(600, Activity::working) + 84, card_name_space(600, Activity::none));
    EXPECT_FLOAT_EQ(card_name_space(100, Activity::working), 40);  // never below 40 units
    // These rows fit one character per 7.5 units, rounded down and at least 4: 40 / 7.5 = 5.3
    // gives 5, 300 / 7.5 gives 40, and 20 / 7.5 = 2.7 is raised to 4.
    const std::pair<float, std::size_t> chars[] = {{40, 5}, {20, 4}, {75, 10}, {300, 40}};
    for (auto [space, n] : chars) EXPECT_EQ(card_name_chars(space), n) << space;
    EXPECT_EQ(panel_folder_chars(200), 4u);
    EXPECT_EQ(panel_folder_chars(638), 50u);
}

// Blanks go at both ends only; the one inside "a b" stays. A name of blanks alone comes out empty,
// the same as no name typed.
TEST(CardRules, committed_names_are_trimmed) {
    const std::pair<const char*, const char*> names[] = {{"  api  ", "api"}, {"", ""}, {" \t ", ""}, {"a b", "a b"}};
    for (auto [typed, sent] : names) EXPECT_EQ(committed_name(typed), sent) << typed;
}

TEST(CardRules, opacity_notes_and_activity) {
    EXPECT_FLOAT_EQ(header_opacity(0.5f), 0.5f);
    // Since 0 is the value that leaves the row opaque, a header faded out completely gets 0.001
    // instead; passing 0 on would draw it in full.
    EXPECT_FLOAT_EQ(header_opacity(0), 0.001f);
    EXPECT_FLOAT_EQ(header_opacity(1.5f), 0);  // 0: the row stays opaque
    EXPECT_EQ(notes_tooltip(note_not_saved), "Notes (not saved)");
    EXPECT_EQ(notes_tooltip(note_saved), "Notes (saved)");
    EXPECT_EQ(notes_tooltip(no_note), "Notes");
    EXPECT_FALSE(activity_look(Activity::none));
    EXPECT_EQ(activity_look(Activity::waiting)->word, "Waiting");
    EXPECT_EQ(activity_look(Activity::waiting)->colour, 16);
}

// Compares a window with an empty space to one with no space at all: an empty model must not claim
// further regions of the window for input.
TEST(SpaceView, nothing_present_draws_only_the_title_bar) {
    Screen plain;
    plain.settle();
    SpaceScreen s;
    s.settle();
    EXPECT_EQ(s.overlay.input_regions.size(), plain.overlay.input_regions.size());
}

TEST(SpaceView, collapse_and_close_of_a_canvas_card) {
    for (CardKind kind : {CardKind::expanded, CardKind::collapsed}) {
        SpaceScreen s;
        s.input.space->cards.push_back(canvas_card(7, kind));
        s.settle();
        EXPECT_TRUE(s.shows(kind == CardKind::expanded ? glyph::chevron : glyph::expand));
        click_text(s, kind == CardKind::expanded ? glyph::chevron : glyph::expand);
        const auto toggle = take_action<act::ToggleCollapse>(s);
        ASSERT_TRUE(toggle);
        EXPECT_EQ(toggle->node, 7u);
    }
    SpaceScreen s;
    s.input.space->cards.push_back(canvas_card(9));
    s.settle();
    click_text(s, glyph::close);
    const auto close = take_action<act::CloseTerminal>(s);
    ASSERT_TRUE(close);
    EXPECT_EQ(close->node, 9u);
    // The header claims its band for the overlay.
    EXPECT_TRUE(std::any_of(s.overlay.input_regions.begin(), s.overlay.input_regions.end(),
                            [](const core::Rect& r) { return r.contains(110, 210); }));
}

// The rename starts with an empty text for node 5, so what is typed is the whole name: "  db  " is
// sent as "db". Both keys end the edit, and after Escape the header shows the old name again.
TEST(SpaceView, rename_commits_trimmed_on_enter_and_escape_sends_nothing) {
    for (bool enter : {true, false}) {
        SpaceScreen s;
        s.input.space->cards.push_back(canvas_card(5));
        start_rename(s.overlay.space.rename, 5, "");
        s.settle();
        s.key(std::string("  db  "));
        s.settle();
        s.key(enter ? PickerKey::Enter : PickerKey::Escape);
        s.settle();
        // Kept in a variable because find_action returns a pointer into this list; with a
        // temporary, the pointer would dangle after the statement.
        const auto actions = s.take_actions();
        const auto* rename = find_action<act::RenameTerminal>(actions);
        EXPECT_FALSE(s.overlay.space.rename.name) << enter;
        if (!enter) {
            EXPECT_EQ(rename, nullptr);
            EXPECT_TRUE(s.shows("api server"));
            continue;
        }
        ASSERT_NE(rename, nullptr);
        EXPECT_EQ(rename->name, "db");
        EXPECT_EQ(rename->node, 5u);
    }
}

TEST(SpaceView, panel_header_notes_and_clear) {
    SpaceScreen s;
    CardItem panel = grid_panel(4);
    panel.notes_state = note_saved;
    s.input.space->cards.push_back(panel);
    s.settle();
    click_text(s, "Clear");
    const auto clear = take_action<act::ClearTerminal>(s);
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->node, 4u);
    click_text(s, glyph::note);
    EXPECT_TRUE(take_action<act::ToggleNotes>(s));
    // Without the flag there is no notes button.
    s.input.space->cards[0].notes_button = false;
    s.settle();
    EXPECT_FALSE(s.shows(glyph::note));
}

// In a pane as narrow as two side by side in the default window, a long
// name gives way: the folder and Clear are drawn whole.
TEST(SpaceView, a_narrow_panel_header_keeps_its_folder_and_clear_whole) {
    SpaceScreen s;
    CardItem panel = grid_panel(4);
    panel.header = {0, 80, 484, 34};
    panel.display_name = "a-project-with-a-rather-long-name";
    panel.folder = "/tmp/tmp.lgczS8G0Lt/a-project-with-a-rather-long-name";
    s.input.space->cards.push_back(panel);
    s.settle();
    // The folder is expected in the form the header itself shows, shortened by characters to what
    // 484 units allow. That shortening is meant; what must not come on top of it is a second cut
    // by width.
    const std::string folder = ellipsize(panel.folder, panel_folder_chars(484));
    for (const std::string& text : {folder, std::string("Clear")}) {
        SCOPED_TRACE(text);
        const quorl::PaintedText* painted = nullptr;
        for (const quorl::PaintedText& p : s.ctx.painted_texts)
            if (quorl::painted_text(s.ctx, p) == text) painted = &p;
        ASSERT_NE(painted, nullptr);
        EXPECT_EQ(painted->cut_width, 0) << "cut";
        EXPECT_LE(painted->x + painted->width, 484);
    }
}

TEST(SpaceView, grid_header_limit_and_narrow_switch) {
    // 800 is above the 576 limit for the "Grid" label and 500 below it. The plus is drawn in both
    // rounds, since click_text needs it, but with can_add at 0 the click sends no request.
    for (auto [can_add, width] : {std::pair{1, 800}, {0, 500}}) {
        SpaceScreen s;
        s.input.space->grid_header = {{0, 40, width, 34}, 0, static_cast<std::uint8_t>(can_add)};
        s.settle();
        EXPECT_EQ(s.shows("Grid"), width >= 576) << width;
        click_text(s, glyph::plus);
        EXPECT_EQ(take_action<act::NewTerminal>(s).has_value(), can_add == 1) << can_add;
    }
}

TEST(SpaceView, empty_states_by_kind) {
    SpaceScreen s;
    s.input.space->empty_rect = {0, 40, 1280, 700};
    s.input.space->empty_kind = 0;
    s.settle();
    EXPECT_TRUE(s.shows("Open a project folder"));
    click_text(s, "Choose folder\xE2\x80\xA6");
    EXPECT_TRUE(take_action<act::ChooseFolder>(s));
    s.input.space->empty_kind = 2;
    s.settle();
    EXPECT_TRUE(s.shows("Canvas is coming"));
    EXPECT_FALSE(s.shows("New terminal"));
}

TEST(SpaceView, add_node_menu_and_its_limit) {
    SpaceScreen s;
    AddNodeModel add;
    add.x = 300;
    add.y = 300;
    add.roles = {{"tester", std::string(glyph::agent), std::string("Waiting for approval"), false},
                 {"fixer", std::string(glyph::agent), std::nullopt, true}};
    s.input.space->add_node = add;
    s.settle();
    click_text(s, glyph::plus);
    s.settle();
    EXPECT_TRUE(s.shows("Not installed"));
    EXPECT_TRUE(s.shows("Waiting for approval"));
    click_text(s, "fixer");
    const auto open = take_action<act::NewTerminalOf>(s);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->kind, "fixer");

    SpaceScreen full;
    // The first screen holds its own copy of the model, so this affects the second alone. There
    // the plus can still be clicked but opens no menu, hence no "Shell" entry.
    add.can_add = false;
    full.input.space->add_node = add;
    full.settle();
    click_text(full, glyph::plus);
    full.settle();
    EXPECT_FALSE(full.shows("Shell"));
}

TEST(SpaceView, panels_use_the_stock_palette_and_give_the_theme_back) {
    SpaceScreen s;
    LogPanelModel log;
    log.rect = {0, 600, 800, 160};
    log.open = true;
    log.working = 3;
    log.waiting = 1;
    log.idle = 2;
    s.input.space->log = log;
    s.settle();
    EXPECT_TRUE(s.shows("3 working  \xC2\xB7  1 waiting  \xC2\xB7  2 idle"));
    // Read after the frame has ended: the window's background has to be back in slot 1 by then, or
    // whatever draws next with this theme would get the panel's colour.
    EXPECT_EQ(s.ctx.theme.palette[1], quorl::hex(s.input.colours.ui_background));
    click_text(s, "Log & Stats");
    EXPECT_TRUE(take_action<act::ToggleLog>(s));
    s.input.space->log->open = false;
    s.settle();
    EXPECT_FALSE(s.shows("3 working  \xC2\xB7  1 waiting  \xC2\xB7  2 idle"));
    EXPECT_TRUE(s.shows(glyph::expand));
}

// In a panel as narrow as the default window gives it, the counts are not
// cut: they take a line of their own under the header.
TEST(SpaceView, the_log_panels_counts_fit_a_narrow_panel_whole) {
    SpaceScreen s;
    LogPanelModel log;
    log.rect = {0, 600, 258, 160};
    log.open = true;
    log.working = 12;
    log.waiting = 1;
    log.idle = 2;
    s.input.space->log = log;
    s.settle();
    const std::string counts = "12 working  \xC2\xB7  1 waiting  \xC2\xB7  2 idle";
    const quorl::PaintedText* painted = nullptr;
    for (const quorl::PaintedText& p : s.ctx.painted_texts)
        if (quorl::painted_text(s.ctx, p) == counts) painted = &p;
    // The search compares the whole line, so counts split over several texts would not be found
    // and would fail here.
    ASSERT_NE(painted, nullptr);
    EXPECT_EQ(painted->cut_width, 0) << "cut with an ellipsis";
    // The panel starts at y 600, so the counts have to begin below 600 plus the header's height;
    // it starts at x 0, so 258 is its right edge.
    EXPECT_GE(painted->y, 600 + log_header_height) << "under the header";
    EXPECT_LE(painted->x + painted->width, 258);
}

// The banner clears shown itself through the pointer and returns true for the press, which handled
// keeps. With shown false the next frame draws neither text nor button, framed or not.
TEST(SampleAlertBanner, mark_handled_hides_it_at_once_and_for_good) {
    for (const bool framed : {false, true}) {
        SCOPED_TRACE(framed);
        test::Frames f;
        bool shown = true;
        bool handled = false;
        f.view = [&] {
            quorl::Style placed;
            if (sample_alert_banner(f.ctx, placed, {framed, 600, 1, &shown})) handled = true;
        };
        f.frames(30);
        EXPECT_TRUE(f.shows(sample_alert_text));
        ASSERT_TRUE(f.click("Mark handled"));
        EXPECT_TRUE(handled);
        EXPECT_FALSE(shown);
        f.frame();
        EXPECT_FALSE(f.shows(sample_alert_text));
        EXPECT_FALSE(f.shows("Mark handled"));
    }
}

// The banner takes the clicks on it: one on its empty part does not reach
// the button it covers.
TEST(SampleAlertBanner, a_click_on_its_empty_part_stays_with_it) {
    test::Frames f;
    bool shown = true;
    int pressed = 0;
    f.view = [&] {
        quorl::Style stack;
        // A stack lays its children over each other in the order they are made, so the button, as
        // large as the stack, lies under the banner made after it.
        stack.direction = quorl::Direction::Stack;
        stack.width = quorl::fixed(600);
        stack.height = quorl::fixed(200);
        quorl::open_node(f.ctx, stack);
        quorl::ButtonOptions under;
        under.width = 600;
        under.width_kind = 2;
        under.height = 200;
        if (quorl::label_button(f.ctx, "Under the banner", under)) ++pressed;
        sample_alert_banner(f.ctx, quorl::Style{}, {true, 600, 1, &shown});
        quorl::end_container(f.ctx);
    };
    f.frames(30);
    const quorl::Rect banner = quorl::rect_of(f.ctx, quorl::id_from_label(f.ctx, "alert-banner"));
    ASSERT_GT(banner.width, 0);
    // The click below lands 4 units up from the bottom edge, so the banner has to be higher than
    // that for the point to lie on it.
    ASSERT_GT(banner.height, 10);
    // Its bottom left corner: inside the banner, on nothing of it.
    f.click_at(banner.x + 4, banner.y + banner.height - 4);
    f.frames(2);
    EXPECT_EQ(pressed, 0) << "the click went through the banner";
    EXPECT_TRUE(shown);
}

// The value is rounded to the nearest position and held between 0 and count - 2: 2.6 gives 3, and
// 9 with a count of 7 gives 5. With a count of 1 or 0 the answer is 0; as the count is unsigned, a
// bare subtraction there would wrap to a huge limit.
TEST(StripRules, positions_round_and_stay_in_range) {
    const std::tuple<float, std::uint64_t, std::uint64_t> cases[] = {
        {2.4f, 7, 2}, {2.6f, 7, 3}, {9, 7, 5}, {-1, 7, 0}, {1, 1, 0}, {3, 0, 0}};
    for (auto [value, count, position] : cases) EXPECT_EQ(strip_position(value, count), position) << value << " " << count;
    EXPECT_EQ(waiting_tooltip("Codex"), "Codex is waiting off screen: show it");
}

TEST(StatusRules, counts_and_language_shares) {
    EXPECT_EQ(grouped(1234567), "1,234,567");
    EXPECT_EQ(grouped(999), "999");
    EXPECT_EQ(counts_text(12480, 1304), "12,480 files \xC2\xB7 1,304 folders");
    EXPECT_EQ(counts_text(1, 1), "1 file \xC2\xB7 1 folder");
    EXPECT_EQ(counts_text(0, 2), "0 files \xC2\xB7 2 folders");
    std::vector<LanguageEntry> six;
    for (int i = 0; i < 6; ++i) six.push_back({"L" + std::to_string(i), 10, 0});
    // Six languages get an item each. A seventh without bytes adds none; once it has bytes there
    // are seven items, the last of them marked other. The tooltip still names it, with 10 of 70
    // bytes as 14.3%.
    EXPECT_EQ(bar_items(language_shares(six)).size(), 6u);
    auto seven = six;
    seven.push_back({"Empty", 0, 0});
    EXPECT_EQ(bar_items(language_shares(seven)).size(), 6u);
    seven.back().bytes = 10;
    const auto items = bar_items(language_shares(seven));
    ASSERT_EQ(items.size(), 7u);
    EXPECT_TRUE(items.back().other);
    const auto tooltip = shares_tooltip(language_shares(seven));
    EXPECT_NE(tooltip.find("Empty 14.3%"), std::string::npos);
    // No bytes at all must give a share of 0; dividing by the total of 0 would give NaN.
    const std::vector<LanguageEntry> zero = {{"Go", 0, 0}};
    EXPECT_FLOAT_EQ(language_shares(zero)[0].share, 0);
    EXPECT_EQ(session_log_id(4), "session-log-4");
}

TEST(StatusRow, reading_files_shows_nothing_more) {
    SpaceScreen s;
    StatusModel status;
    status.row = {0, 770, 1280, 30};
    // The last field, read, is false: the languages are present in the model but held back until
    // it is true. One language with all 100 bytes then shows 100.0%.
    status.languages = LanguageSummary{{{"Go", 100, 0x00ADD8}}, 10, 2, false};
    s.input.space->status = status;
    s.settle();
    EXPECT_TRUE(s.shows("Reading files\xE2\x80\xA6"));
    EXPECT_FALSE(s.shows("Go"));
    s.input.space->status->languages->read = true;
    s.settle();
    EXPECT_TRUE(s.shows("Go"));
    EXPECT_TRUE(s.shows("100.0%"));
    EXPECT_FALSE(s.shows("Indexing (sample)"));
}

TEST(StatusRow, the_server_box_beside_the_row_explains_the_upcoming_environment_and_goes_back_to_local) {
    SpaceScreen s;
    StatusModel status;
    status.row = {0, 770, 900, 30};
    status.progress = StatusProgress{"Indexing", 40};
    s.input.space->status = status;
    s.settle();
    EXPECT_TRUE(s.shows("Indexing"));
    EXPECT_FALSE(s.shows("Back to Local")) << "no box while the model shows none";
    s.input.space->status->server_box = true;
    // The box spans x 900 to 1280 and y 300 to 800, beginning where the row ends. One pixel inside
    // that gives the limits 901, 1279, 301 and 799 used below.
    s.input.space->status->server = {900, 300, 380, 500};
    s.input.space->status->environment = 2;
    s.settle();
    EXPECT_TRUE(s.shows("Prod is upcoming"));
    auto title = s.where_last("Prod is upcoming");
    auto back = s.where_last("Back to Local");
    ASSERT_TRUE(title && back);
    for (auto at : {*title, *back}) {  // inside the box, inset by a pixel
        EXPECT_GT(at.first, 901);
        EXPECT_LT(at.first, 1279);
        EXPECT_GT(at.second, 301);
        EXPECT_LT(at.second, 799);
    }
    s.click(back->first, back->second);
    const auto local = take_action<act::SetEnvironment>(s);
    ASSERT_TRUE(local);
    EXPECT_EQ(local->environment, act::Environment::Local);
}

}  // namespace
}  // namespace views

namespace views {
namespace {

using test::take_action;

struct NotesScreen : test::Screen {
    NotesScreen() {
        input.space.emplace();
        NotesModel notes;
        notes.title = "Notes: site";
        notes.highlights = {0xFFF2A8, 0xBFF0C0};
        notes.status = "Saved with the workspace";
        notes.status_kind = 1;
        notes.node = 12;
        notes.rect = {700, 100, 420, 500};
        input.space->notes = notes;
    }
};

TEST(NotesEditor, toolbar_and_footer_requests) {
    NotesScreen s;
    s.settle();
    EXPECT_TRUE(s.shows("-"));  // mixed sizes
    EXPECT_TRUE(s.shows("Line 1.0"));
    using C = act::NoteCommand;
    const std::pair<std::string_view, C> tools[] = {{glyph::bold, C::Bold},
                                                    {glyph::italic, C::Italic},
                                                    {glyph::underline, C::Underline},
                                                    {glyph::smaller, C::Smaller},
                                                    {"Line 1.0", C::LineHeight}};
    for (auto [text, command] : tools) {
        auto at = s.where_last(text);
        ASSERT_TRUE(at) << text;
        s.click(at->first, at->second);
        const auto format = take_action<act::NoteFormat>(s);
        ASSERT_TRUE(format) << text;
        EXPECT_EQ(format->command, command);
    }
    auto save = s.where_last("Save");
    ASSERT_TRUE(save);
    s.click(save->first, save->second);
    const auto saved = take_action<act::SaveSpace>(s);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->node, 12u);
}

TEST(NotesEditor, highlight_palette_and_colours) {
    // highlight counts from 1: 2 picks the second colour. 9 lies outside the palette and falls
    // back to the first, and with an empty palette the default colour is used. That leaves 0 for
    // no highlight, the argument the cross sends below.
    NotesModel model;
    EXPECT_EQ(current_highlight(model), default_highlight);
    model.highlights = {0x111111, 0x222222};
    model.highlight = 2;
    EXPECT_EQ(current_highlight(model), 0x222222u);
    model.highlight = 9;
    EXPECT_EQ(current_highlight(model), 0x111111u);
    EXPECT_EQ(status_colour(1), 15);
    EXPECT_EQ(status_colour(2), 11);
    EXPECT_EQ(status_colour(0), 7);

    NotesScreen s;
    s.settle();
    auto a = s.where_last("A");
    ASSERT_TRUE(a);
    // This click opens the palette, and frames have to be built after it before the cross can be
    // found.
    s.click(a->first, a->second);
    s.settle();
    auto none = s.where_last(glyph::close);  // the "No highlight" swatch's cross
    ASSERT_TRUE(none);
    s.click(none->first, none->second);
    const auto format = take_action<act::NoteFormat>(s);
    ASSERT_TRUE(format);
    EXPECT_EQ(format->command, act::NoteCommand::Highlight);
    EXPECT_EQ(format->argument, 0);
}

}  // namespace
}  // namespace views
