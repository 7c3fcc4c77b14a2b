// The typed value editors: refused number keystrokes, the boolean strip,
// typing over NULL, date and time checks, and the insert sheet's row
// of one column.
#include "space/db/valueeditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/space/views/frames.h"

namespace {

// Each case is a text as it stands mid-typing, so a half-written number must pass: the empty text
// is accepted for Integer, which lets a field be cleared. Number also takes a point and an
// exponent, as in 1.5e-3 or -.5, but not a comma. Kind Other is not checked here, so the same
// "1,5" that Number refuses goes through.
TEST(ValueEditor, number_fields_accept_only_what_can_become_a_number) {
    struct Case {
        db::CellKind kind;
        std::string_view text;
        bool accepted;
    };
    using K = db::CellKind;
    for (const Case c : {Case{K::Integer, "-12", true}, Case{K::Integer, "+7", true}, Case{K::Integer, "", true},
                         Case{K::Integer, "1.5", false}, Case{K::Integer, "1-2", false}, Case{K::Integer, "--1", false},
                         Case{K::Integer, "1e3", false}, Case{K::Number, "1.5e-3", true}, Case{K::Number, "-.5", true},
                         Case{K::Number, "1,5", false}, Case{K::Number, "12a", false}, Case{K::Other, "1,5", true}})
        EXPECT_EQ(db::accept_typed_number(c.kind, c.text), c.accepted) << c.text;
}

// One editor over one value, drawn each frame.
struct Editor {
    views::test::Frames frames;
    db::CellKind kind;
    std::vector<std::string> labels;
    bool nullable;
    db::CellValue value;
    db::EditorAnswer last;
    // Latches any change since the last reset. The view overwrites last on each frame, so a change
    // reported in one frame would be gone after the next.
    bool changed_once = false;
    Editor(db::CellKind k, db::CellValue v, bool can_be_null, std::vector<std::string> enum_labels = {},
           bool focus = false)
        : kind(k), labels(std::move(enum_labels)), nullable(can_be_null), value(std::move(v)) {
        // The view captures this and edits the members in place, so an Editor must stay where it
        // was built: a copy would carry a view that still draws into the first object.
        frames.view = [this, focus] {
            last = db::value_editor(frames.ctx, "ed", kind, labels, nullable, value, 0, false, focus);
            changed_once = changed_once || last.changed;
        };
        // Draws before the constructor returns, so a test can look for text or a widget's
        // rectangle straight away.
        frames.frames(2);
    }
    // Clicks the editor's own widget with this short id.
    void click_widget(std::string_view id) {
        // The widget's id is computed under the same "ed" label that the view passes to
        // value_editor. With another label the id would differ and rect_of would not find the
        // widget. The pop comes before the click, because the click draws frames that must start
        // from a balanced id stack.
        quorl::push_label_id(frames.ctx, "ed");
        const quorl::Rect at = quorl::rect_of(frames.ctx, quorl::id_from_label(frames.ctx, id));
        quorl::pop_id(frames.ctx);
        frames.click_at(at.x + at.width / 2, at.y + at.height / 2);
    }
    // The whole string arrives as one input in one frame, so it is accepted or refused as a unit,
    // not character by character.
    void type(std::string_view text) {
        quorl::text_typed(frames.ctx, text, 0);
        frames.frame();
    }
};

// After "12", the input ".5" would make "12.5", which is no whole number, so the field goes back
// to "12" and reports no change. The "3" typed next gives "123", which shows that the field still
// takes input at the end after a refusal.
TEST(ValueEditor, a_whole_number_field_undoes_a_refused_keystroke) {
    Editor e(db::CellKind::Integer, {"", false}, false);
    e.click_widget("n");
    e.type("12");
    EXPECT_EQ(e.value.text, "12");
    EXPECT_TRUE(e.changed_once);
    // Clears the latch left set by "12", so the check below sees only what ".5" did.
    e.changed_once = false;
    e.type(".5");
    EXPECT_EQ(e.value.text, "12") << "the text stays as it was before the dot";
    EXPECT_FALSE(e.changed_once);
    e.type("3");
    EXPECT_EQ(e.value.text, "123");
}

// A CellValue is its text and then its null flag. Picking true or false must write the word and
// also clear the flag. For NULL just the flag is checked, not what text remains beside it.
TEST(ValueEditor, a_nullable_bool_chooses_between_true_false_and_null) {
    Editor e(db::CellKind::Bool, {"", true}, true);
    ASSERT_TRUE(e.frames.shows("NULL"));
    ASSERT_TRUE(e.frames.click("false"));
    EXPECT_EQ(e.value, (db::CellValue{"false", false}));
    ASSERT_TRUE(e.frames.click("true"));
    EXPECT_EQ(e.value, (db::CellValue{"true", false}));
    ASSERT_TRUE(e.frames.click("NULL"));
    EXPECT_TRUE(e.value.null);
}

// With nullable false there is no NULL choice to click. The box is found by its label "True", and
// one click turns "false" into "true".
TEST(ValueEditor, a_bool_that_is_never_null_is_a_check_box) {
    Editor e(db::CellKind::Bool, {"false", false}, false);
    EXPECT_FALSE(e.frames.shows("NULL"));
    ASSERT_TRUE(e.frames.click("True"));
    EXPECT_EQ(e.value, (db::CellValue{"true", false}));
}

// Each value starts with the null flag set, and the first input must clear it as well as store the
// text; otherwise the typed text would still count as NULL. The widget column holds the short id
// of the field that each kind draws: "n" for both number kinds, "t" for a date, "j" for JSON, "x"
// for plain text.
TEST(ValueEditor, typing_into_a_null_value_sets_it_as_in_any_other_cell) {
    struct Case {
        db::CellKind kind;
        std::string_view widget;
        std::string typed;
    };
    using K = db::CellKind;
    for (const Case& c : {Case{K::Other, "x", "Bo"}, Case{K::Integer, "n", "12"}, Case{K::Number, "n", "1.5"},
                          Case{K::Json, "j", "[1]"}, Case{K::Date, "t", "2024-02-01"}}) {
        Editor e(c.kind, {"", true}, true);
        e.click_widget(c.widget);
        e.type(c.typed);
        EXPECT_EQ(e.value, (db::CellValue{c.typed, false})) << c.typed;
        EXPECT_TRUE(e.changed_once) << c.typed;
    }
}

TEST(ValueEditor, enter_in_a_null_value_submits_it) {
    Editor e(db::CellKind::Other, {"", true}, true);
    e.click_widget("x");
    // The key waits until the next frame is drawn. The submitted flag is read from last, which
    // holds that one frame's answer, so no further frame may be drawn before the check.
    quorl::key_press(e.frames.ctx, quorl::kKeyEnter, 0);
    e.frames.frame();
    EXPECT_TRUE(e.last.submitted) << "Enter on a NULL cell's field saves as on any other";
    EXPECT_TRUE(e.value.null) << "nothing was typed: the value stays NULL";
}

// The editor is built with focus set, and the test types without a click. Because the old value is
// selected, "42" replaces "41"; with the caret merely placed in the text, the two would be joined.
TEST(ValueEditor, an_editor_that_takes_the_keys_opens_with_its_value_selected) {
    struct Case {
        db::CellKind kind;
        std::string old_value, typed;
    };
    using K = db::CellKind;
    for (const Case& c : {Case{K::Date, "2025-03-04", "2024-02-01"}, Case{K::Time, "09:30:00", "10:15:00"},
                          Case{K::Timestamp, "2025-03-04 09:30:00+00", "2024-02-01 10:00:00+00"},
                          Case{K::Integer, "41", "42"}, Case{K::Number, "1.5", "2.5"}, Case{K::Other, "Bo Renn", "Z"},
                          Case{K::Json, "{\"a\": 1}", "[]"}}) {
        Editor e(c.kind, {c.old_value, false}, false, {}, true);
        e.type(c.typed);
        EXPECT_EQ(e.value.text, c.typed) << "typing replaces " << c.old_value;
    }
}

TEST(ValueEditor, a_null_enum_picks_a_label) {
    Editor e(db::CellKind::Enum, {"", true}, true, {"small", "large"});
    // The first click lands on the closed list, which shows NULL as its current choice, and opens
    // it. Just then can the label "large" be found and clicked.
    ASSERT_TRUE(e.frames.click("NULL")) << "the list shows NULL while nothing is picked";
    ASSERT_TRUE(e.frames.click("large"));
    EXPECT_EQ(e.value, (db::CellValue{"large", false}));
}

TEST(ValueEditor, dates_and_times_show_their_form_when_the_text_is_wrong) {
    struct Case {
        db::CellKind kind;
        std::string wrong;
        std::string_view message;
    };
    for (const Case& c : {Case{db::CellKind::Date, "29.11.2026", "Use the form 2026-11-29"},
                          Case{db::CellKind::Time, "9h30", "Use the form 09:30:00"},
                          Case{db::CellKind::Timestamp, "tomorrow", "Use the form 2026-11-29 09:30:00+00"}}) {
        // An empty text with the null flag off is the state of a field not yet filled in, so it
        // must not show the hint at once. The second editor holds a wrong text from its first
        // frame, and the hint must show without any typing.
        Editor empty(c.kind, {"", false}, false);
        EXPECT_FALSE(empty.frames.shows(c.message)) << "an empty field is not checked yet";
        Editor e(c.kind, {c.wrong, false}, false);
        EXPECT_TRUE(e.frames.shows(c.message)) << c.wrong;
    }
}

TEST(ValueEditor, an_enum_lists_its_labels_and_a_pick_sets_the_text) {
    // The stored text "gone" is not among the labels, as can happen with a value from outside the
    // list. The list then shows its placeholder, and that is what the test clicks to open it.
    Editor e(db::CellKind::Enum, {"gone", false}, false, {"small", "large"});
    ASSERT_TRUE(e.frames.click("Select")) << "no label matches: the placeholder shows";
    ASSERT_TRUE(e.frames.click("large"));
    EXPECT_EQ(e.value.text, "large");
}

TEST(ValueEditor, json_shows_where_it_stops_being_json) {
    // The column counts from 1: the brace, the three characters of "a" with its quotes, the colon
    // and the space take columns 1 to 6, so the closing brace is at 7.
    Editor e(db::CellKind::Json, {"{\"a\": }", false}, false);
    EXPECT_TRUE(e.frames.shows("Not valid JSON: unexpected '}' at line 1, column 7"));
}

struct InsertRow {
    views::test::Frames frames;
    db::NewRowField field;
    explicit InsertRow(db::ColumnInfo column) : field(db::new_row_field(column, {})) {
        // As in Editor, the view holds this and changes field in place, so the row must not be
        // moved. Tests read the mode and value from field after a click.
        frames.view = [this] { db::insert_field_row(frames.ctx, field, false); };
        frames.frames(2);
    }
    // A click, then the frame that draws what it changed.
    bool click(std::string_view text) {
        const bool found = frames.click(text);
        // Without this extra frame, the next lookup could still see the buttons from before the
        // click, since a click may swap "Set a value" for "Use the default".
        frames.frame();
        return found;
    }
};

// A fallback of nullopt means that the column has no default. Together with nullable false, this
// makes the column required.
db::ColumnInfo column(std::string name, std::string type, bool nullable, std::optional<std::string> fallback) {
    db::ColumnInfo c;
    c.name = std::move(name);
    c.type = std::move(type);
    c.nullable = nullable;
    c.default_value = std::move(fallback);
    return c;
}

TEST(InsertFieldRow, a_column_with_a_default_starts_on_it_and_can_go_back_to_it) {
    InsertRow r(column("made", "timestamp with time zone", false, "now()"));
    EXPECT_TRUE(r.frames.shows("default: now()"));
    EXPECT_FALSE(r.frames.shows("required"));
    ASSERT_TRUE(r.click("Set a value"));
    EXPECT_EQ(r.field.mode, db::NewRowMode::SetValue);
    // Leaving the default starts from an empty text that is not NULL, so the user edits a real
    // value from the first key on.
    EXPECT_EQ(r.field.value, (db::CellValue{"", false}));
    ASSERT_TRUE(r.click("Use the default"));
    EXPECT_EQ(r.field.mode, db::NewRowMode::UseDefault);
}

// The lowercase "required" is the row's standing mark, while the capitalised "Required" is the
// message of check_new_row_field. The row holds that message back while the text is empty, yet the
// check itself already returns it, so the insert can still be stopped.
TEST(InsertFieldRow, a_required_column_says_so_but_not_while_still_empty) {
    InsertRow r(column("title", "text", false, std::nullopt));
    EXPECT_TRUE(r.frames.shows("required"));
    EXPECT_FALSE(r.frames.shows("Use the default"));
    EXPECT_FALSE(r.frames.shows("Set NULL"));
    InsertRow n(column("count", "integer", false, std::nullopt));
    EXPECT_FALSE(n.frames.shows("Required")) << "not while the text is empty";
    EXPECT_EQ(db::check_new_row_field(n.field), "Required");
}

// With no default of its own, a nullable column starts on "default: NULL". Setting NULL by hand
// keeps the mode at SetValue, so an explicit NULL stays distinct from leaving the column to its
// default. The check returns nullopt, meaning that it has nothing to object to.
TEST(InsertFieldRow, a_nullable_column_can_be_set_null) {
    InsertRow r(column("note", "text", true, std::nullopt));
    EXPECT_TRUE(r.frames.shows("default: NULL"));
    ASSERT_TRUE(r.click("Set a value"));
    ASSERT_TRUE(r.click("Set NULL"));
    EXPECT_TRUE(r.field.value.null);
    EXPECT_EQ(r.field.mode, db::NewRowMode::SetValue);
    EXPECT_EQ(db::check_new_row_field(r.field), std::nullopt);
}

}  // namespace
