#include "space/notes/notestore.h"

#include <gtest/gtest.h>

namespace notes {
namespace {

core::Style bold() {
    core::Style s;
    s.bold = true;
    return s;
}

TEST(NoteStore, notes_with_styles_go_through_the_workspace_file) {
    NoteText pane_note = note_from_saved("todo: ship", {{0, 4, bold()}}, 18, 2);
    NoteText workspace_note = note_from_saved("plan\nnext", {{5, 9, bold()}}, 0, 1);

    core::Workspace record = core::new_workspace("/nowhere/site");
    record.note = workspace_note_record(workspace_note, std::nullopt);
    core::CanvasNode card;
    card.n = 1;
    card.w = card.h = 300;
    card.extra.push_back({"note", *pane_note_json(pane_note)});
    record.sessions[0].nodes.push_back(card);

    const std::string file = core::json_to_text(core::workspace_to_json(record, false));
    auto parsed = core::json_parse(file);
    ASSERT_TRUE(parsed);
    auto read = core::workspace_from_json(*parsed, "/nowhere/site");
    ASSERT_TRUE(read);

    const NoteText back = workspace_note_from_record(read->note);
    EXPECT_EQ(back.text, "plan\nnext");
    EXPECT_EQ(back.runs, workspace_note.runs);
    EXPECT_EQ(back.spacing, 1);
    EXPECT_EQ(back.size, default_note_size);
    EXPECT_FALSE(back.dirty);

    ASSERT_EQ(read->sessions[0].nodes.size(), 1u);
    const NoteText pane_back = pane_note_from_json(read->sessions[0].nodes[0].extra[0].value);
    EXPECT_EQ(pane_back.text, "todo: ship");
    EXPECT_EQ(pane_back.runs, pane_note.runs);
    EXPECT_EQ(pane_back.size, 18);
    EXPECT_EQ(pane_back.spacing, 2);
}

TEST(NoteStore, older_and_damaged_values_load_their_text) {
    struct Case {
        const char* json;
        const char* text;
        core::SpanList runs;
    };
    const Case cases[] = {
        {R"("plain words")", "plain words", {}},  // the older form
        {R"({"text":"abc","styles":"1-99:b"})", "abc", {{1, 3, bold()}}},  // clipped to the text
        {R"({"text":"abc","styles":7,"size":"big","line":[]})", "abc", {}},
        {R"({"text":"a\r\nb","styles":"0-1:b;garbage"})", "a\nb", {{0, 1, bold()}}},
        {R"({"styles":"0-1:b"})", "", {}},
        {R"(12)", "", {}},
    };
    for (const Case& c : cases) {
        auto value = core::json_parse(c.json);
        ASSERT_TRUE(value) << c.json;
        const NoteText note = pane_note_from_json(*value);
        EXPECT_EQ(note.text, c.text) << c.json;
        EXPECT_EQ(note.runs, c.runs) << c.json;
    }
    // A plain note is written in the older form.
    EXPECT_EQ(core::json_to_compact_text(*pane_note_json(note_from_saved("x", {}, 0, 0))), R"("x")");
    EXPECT_FALSE(pane_note_json(NoteText{}).has_value());
}

TEST(NoteStore, an_unchanged_note_leaves_its_record_unchanged) {
    core::WorkspaceNote before;
    before.text = "abc";
    before.styles = "0-1:b;1-2:b";  // written by hand: two entries that read as one run
    before.size = 0;
    before.line = 1.2f;
    const NoteText note = workspace_note_from_record(before);
    const auto after = workspace_note_record(note, before);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->styles, before.styles);
    EXPECT_EQ(after->size, 0.0f);
    EXPECT_EQ(after->line, 1.2f);
}

// A note typed into since its last save: "abc" saved, now as `text`.
NoteText edited(const char* text) {
    NoteText note = note_from_saved("abc", {}, 0, 0);
    edit_note(note, 0, note.text.size(), text, edit_replace, {});
    return note;
}

TEST(NoteStore, a_note_is_saved_only_when_the_written_file_holds_it_as_it_is) {
    struct Case {
        const char* now;
        std::optional<const char*> written;  // the text the file got; none: no note in it
        bool saved;
    };
    const Case cases[] = {
        {"plan", "plan", true},
        {"plan", "pla", false},
        {"plan", std::nullopt, false},
        {"", std::nullopt, true},  // an emptied note leaves no record
        {"", "abc", false},
    };
    for (const Case& c : cases) {
        NoteText workspace = edited(c.now);
        ASSERT_TRUE(workspace.dirty) << c.now;
        std::optional<core::WorkspaceNote> record;
        if (c.written) record = workspace_note_record(note_from_saved(*c.written, {}, 0, 0), std::nullopt);
        mark_workspace_note_written(workspace, record);
        EXPECT_EQ(!workspace.dirty, c.saved) << "workspace note " << c.now;

        NoteText pane = edited(c.now);
        std::optional<core::Json> value;
        if (c.written) value = pane_note_json(note_from_saved(*c.written, {}, 0, 0));
        mark_pane_note_written(pane, value ? &*value : nullptr);
        EXPECT_EQ(!pane.dirty, c.saved) << "pane note " << c.now;
    }
}

core::Style italic() {
    core::Style s;
    s.italic = true;
    return s;
}

// The same words with other styles: what the file got is not the note as
// it is, so it stays unsaved.
TEST(NoteStore, a_style_only_change_is_not_marked_saved) {
    struct Case {
        const char* name;
        core::SpanList now;      // over "plan"
        core::SpanList written;  // what the file got, over the same words
        bool saved;
    };
    const Case cases[] = {
        {"made bold after the save began", {{0, 4, bold()}}, {}, false},
        {"bold taken off", {}, {{0, 4, bold()}}, false},
        {"bold turned italic", {{0, 2, italic()}}, {{0, 2, bold()}}, false},
        {"bold over fewer letters", {{0, 3, bold()}}, {{0, 2, bold()}}, false},
        {"the same bold", {{0, 2, bold()}}, {{0, 2, bold()}}, true},
    };
    for (const Case& c : cases) {
        NoteText workspace = edited("plan");
        restyle_note(workspace, c.now);
        ASSERT_TRUE(workspace.dirty) << c.name;
        const auto record = workspace_note_record(note_from_saved("plan", c.written, 0, 0), std::nullopt);
        mark_workspace_note_written(workspace, record);
        EXPECT_EQ(!workspace.dirty, c.saved) << "workspace note: " << c.name;

        NoteText pane = edited("plan");
        restyle_note(pane, c.now);
        const auto value = pane_note_json(note_from_saved("plan", c.written, 0, 0));
        mark_pane_note_written(pane, value ? &*value : nullptr);
        EXPECT_EQ(!pane.dirty, c.saved) << "pane note: " << c.name;
    }
}

}  // namespace
}  // namespace notes
