/*
 * Drives the line editor without a real console and compares its text, cursor and output bytes.
 * Keys take one of two paths: Harness applies them straight to the editor, or ScriptedConsole
 * queues them and read_line pulls them. Output goes through a callback that gathers the bytes in
 * one string, where the tests look for rows, escape sequences and lists of names. The file-name
 * tests need their scratch folder to be current and filled before they complete a word.
 */
#include "shell/editor.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <random>

#include "plat/host.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

// A console of a fixed width whose input is a script of key records.
class ScriptedConsole : public plat::Console {
public:
    explicit ScriptedConsole(int width) : width_(width) {}
    std::expected<void, plat::SysError> editing_mode() override { return {}; }
    std::expected<void, plat::SysError> running_mode() override { return {}; }
    void restore() override {}
    std::expected<plat::InputEvent, plat::SysError> read_event() override {
        // Running out of script is an error rather than a wait, so a line that is never finished
        // cannot block the test here.
        if (events_.empty()) return std::unexpected(plat::SysError{"no more input", false});
        plat::InputEvent event = events_.front();
        events_.pop_front();
        return event;
    }
    int width() override { return width_; }
    std::optional<int> cursor_column() override { return 0; }

    void key(std::uint16_t vk, char16_t ch, bool ctrl = false, std::uint16_t repeat = 1) {
        plat::InputEvent event;
        event.kind = plat::InputEvent::Kind::Key;
        event.key = {true, repeat, vk, ch, ctrl};
        events_.push_back(event);
    }
    void type(std::u16string_view text) {
        for (char16_t c : text) key(0, c);
    }

    int width_;
    std::deque<plat::InputEvent> events_;
};

// Console and history come before editor because its initializer uses them. The output callback
// captures this, so a copied or moved Harness would go on writing into the first one's text.
struct Harness {
    explicit Harness(int width, std::vector<std::string> past = {}, bool pane = false)
        : console(width), history(past.begin(), past.end()),
          editor{{}, {}, {}, console, history, history.size(), 0, std::nullopt, pane} {}
    ScriptedConsole console;
    std::deque<std::string> history;
    LineEditor editor;
    EditorOutput out{{}, [this](std::string_view bytes) -> std::expected<void, plat::SysError> {
                         written += bytes;
                         return {};
                     }};
    std::string written;

    // The text of the last redraw after its erase, escapes removed.
    std::string last_row() const {
        // A redraw erases the row first, so the last erase marks where the newest one begins;
        // adding 4 skips the bytes of ESC [ 2 K itself. With no erase the whole output counts.
        std::size_t at = written.rfind("\x1b[2K");
        std::string row;
        std::string_view rest = std::string_view(written).substr(at == std::string::npos ? 0 : at + 4);
        for (std::size_t i = 0; i < rest.size(); ++i) {
            // An escape is skipped up to its first letter, and the loop's own step passes that
            // letter. This fits sequences such as ESC [ 39 m; a pane mark would leave its tail in
            // the row.
            if (rest[i] == '\x1b') {
                while (i < rest.size() && !std::isalpha(static_cast<unsigned char>(rest[i])) ) ++i;
                continue;
            }
            row += rest[i];
        }
        return row;
    }
    // Types keys and applies them without the console loop.
    void apply(const plat::KeyEvent& key) { apply_key(editor, key); }
    void type(std::string_view text) {
        for (char c : text) apply({true, 1, 0, static_cast<char16_t>(c), false});
    }
};

plat::KeyEvent vkey(std::uint16_t vk, bool ctrl = false) { return {true, 1, vk, 0, ctrl}; }
// Control characters come with the ctrl flag off, so the editor has to know them by code alone,
// such as 23 for Ctrl+W.
plat::KeyEvent ckey(char16_t ch) { return {true, 1, 0, ch, false}; }

TEST(RedrawLine, scrolls_to_keep_the_cursor_on_a_forty_column_row) {
    Harness h(40);
    h.editor.line = std::string(35, 'x');
    for (int i = 0; i < 35; ++i) h.editor.line[i] = static_cast<char>('a' + i % 26);
    h.editor.cursor = 35;
    ASSERT_TRUE(redraw_line(h.editor, h.out));
    // The prompt takes 10 of the 40 columns and one stays free for the cursor, which leaves 29.
    // With the cursor at 35 the window starts at 35 - 29 = 6, and no move back to the left is
    // written.
    EXPECT_EQ(h.last_row(), "tessaloo> " + h.editor.line.substr(6));
    EXPECT_FALSE(h.written.ends_with("D"));

    h.editor.cursor = 0;
    ASSERT_TRUE(redraw_line(h.editor, h.out));
    EXPECT_EQ(h.last_row(), "tessaloo> " + h.editor.line.substr(0, 29));
    EXPECT_TRUE(h.written.ends_with("\x1b[39m\x1b[29D"));
}

TEST(RedrawLine, hides_the_prompt_on_narrow_rows_and_keeps_wide_characters_whole) {
    // Keeping the prompt would leave 12 - 10 - 1 = 1 column for text, so it is dropped; at width
    // 16 below, 5 columns remain and it stays.
    Harness narrow(12);
    narrow.editor.line = "ab";
    narrow.editor.cursor = 2;
    ASSERT_TRUE(redraw_line(narrow.editor, narrow.out));
    EXPECT_EQ(narrow.last_row(), "ab");

    Harness pane(5, {}, true);
    pane.editor.line = "ab";
    pane.editor.cursor = 2;
    ASSERT_TRUE(redraw_line(pane.editor, pane.out));
    EXPECT_EQ(pane.last_row(), "ab");

    // Room for 5 columns: three wide characters cannot all fit, and none is cut.
    Harness wide(16);
    wide.editor.line = "\xe4\xb8\x80\xe4\xb8\x81\xe4\xb8\x82";  // three CJK characters
    wide.editor.cursor = wide.editor.line.size();
    ASSERT_TRUE(redraw_line(wide.editor, wide.out));
    // Each character is two columns wide: three need 6, two need 4. With the cursor at the end it
    // is the first that goes, whole.
    EXPECT_EQ(wide.last_row(), "tessaloo> \xe4\xb8\x81\xe4\xb8\x82");
}

TEST(EditingKeys, move_and_delete_by_character_and_word) {
    Harness h(80);
    h.type("git commit -m foo/bar");
    h.apply(ckey(23));  // Ctrl+W: white-space word
    EXPECT_EQ(h.editor.line, "git commit -m ");

    h.editor.line = "git commit -m foo/bar";
    h.editor.cursor = h.editor.line.size();
    h.apply(vkey(plat::vk::back, true));  // Ctrl+Backspace: punctuation word
    EXPECT_EQ(h.editor.line, "git commit -m foo/");

    h.editor.line = "cd ..\\src";
    h.editor.cursor = h.editor.line.size();
    h.apply(vkey(plat::vk::left, true));
    // Offset 6 is the s of src. The next jump passes the backslash, the dots and the space as one
    // gap and lands on cd at 0; going right stops at 2, the end of cd.
    EXPECT_EQ(h.editor.cursor, 6u);
    h.apply(vkey(plat::vk::left, true));
    EXPECT_EQ(h.editor.cursor, 0u);
    h.apply(vkey(plat::vk::right, true));
    EXPECT_EQ(h.editor.cursor, 2u);

    h.editor.line = "abc";
    h.editor.cursor = 1;
    h.apply(ckey(4));  // Ctrl+D inside a line deletes at the cursor
    EXPECT_EQ(h.editor.line, "ac");
    h.apply(ckey(26));  // Ctrl+Z inserts nothing
    h.apply(ckey(11));  // Ctrl+K
    EXPECT_EQ(h.editor.line, "a");
    h.type("xyz");
    h.apply(vkey(plat::vk::left));
    h.apply(ckey(21));  // Ctrl+U
    EXPECT_EQ(h.editor.line, "z");
    EXPECT_EQ(h.editor.cursor, 0u);
    h.apply(vkey(plat::vk::end));
    h.apply(ckey(127));
    EXPECT_EQ(h.editor.line, "");
    h.apply(ckey(127));  // nothing at 0
    EXPECT_EQ(h.editor.cursor, 0u);
}

TEST(EditingKeys, joins_surrogate_halves_and_drops_controls) {
    Harness h(80);
    h.apply(ckey(0xD83D));
    // The first half has to wait in the editor until this one arrives. Together D83D and DE00 make
    // U+1F600, four UTF-8 bytes.
    h.apply(ckey(0xDE00));
    h.apply(ckey(0xDC00));  // a lone low half is dropped
    h.apply(ckey(0x85));    // C1 control
    h.apply(ckey(0x07));
    h.apply(ckey(0xE9));
    EXPECT_EQ(h.editor.line, "\xF0\x9F\x98\x80\xC3\xA9");
    h.apply(vkey(plat::vk::left));
    // The cursor counts bytes but moves by characters: from 6 it goes back over the two bytes of
    // U+00E9 to 4, then over four to 0.
    EXPECT_EQ(h.editor.cursor, 4u);
    h.apply(vkey(plat::vk::left));
    EXPECT_EQ(h.editor.cursor, 0u);
}

TEST(HistorySearch, walks_entries_that_begin_with_what_was_typed) {
    Harness h(80, {"git status", "ls", "git log"});
    h.type("gi");
    // The typed gi stays the search prefix while the line shows entries, so ls is passed over. Up
    // at the oldest match keeps it, and Down past the newest brings gi back.
    h.apply(vkey(plat::vk::up));
    EXPECT_EQ(h.editor.line, "git log");
    h.apply(vkey(plat::vk::up));
    EXPECT_EQ(h.editor.line, "git status");
    h.apply(vkey(plat::vk::up));
    EXPECT_EQ(h.editor.line, "git status");
    h.apply(vkey(plat::vk::down));
    EXPECT_EQ(h.editor.line, "git log");
    h.apply(vkey(plat::vk::down));
    EXPECT_EQ(h.editor.line, "gi");

    h.apply(ckey(27));  // Esc ends browsing and empties the line
    EXPECT_EQ(h.editor.line, "");
    h.apply(ckey(16));  // Ctrl+P
    EXPECT_EQ(h.editor.line, "git log");
    h.apply(ckey(16));  // the same as the line: skipped
    EXPECT_EQ(h.editor.line, "ls");
}

TEST(ReadLine, repeat_count_moves_once_per_repeat_and_enter_accepts) {
    Harness h(80);
    h.console.type(u"abcdef");
    h.console.key(plat::vk::home, 0);
    h.console.key(plat::vk::right, 0, false, 5);
    h.console.type(u"X");
    h.console.key(plat::vk::enter, 13);
    auto outcome = read_line(h.editor, h.out);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, LineOutcome::Kind::Line);
    EXPECT_EQ(outcome->text, "abcdeXf");
    EXPECT_TRUE(h.written.ends_with("\r\n"));
}

TEST(ReadLine, interrupt_and_end_of_input_and_pane_marks) {
    Harness h(80, {}, true);
    h.console.type(u"git sta");
    h.console.key('C', 3, true);
    auto outcome = read_line(h.editor, h.out);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, LineOutcome::Kind::Interrupted);
    EXPECT_TRUE(h.written.ends_with("sta\x1b[39m^C\r\n"));
    // The pane flag given to Harness turns these marks on: A for the prompt, C when the line is
    // done, even an interrupted one, and 9;9 with the current folder. The second harness leaves it
    // off and must write no 133 mark.
    EXPECT_NE(h.written.find("\x1b]133;A;tessaloo\x07"), std::string::npos);
    EXPECT_NE(h.written.find("\x1b]133;C;tessaloo\x07"), std::string::npos);
    EXPECT_NE(h.written.find("\x1b]9;9;\""), std::string::npos);

    Harness e(80);
    e.console.key('D', 4, true);
    auto ended = read_line(e.editor, e.out);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->kind, LineOutcome::Kind::EndOfInput);
    EXPECT_EQ(e.written.find("\x1b]133;"), std::string::npos);
}

// A console that keeps escape sequences as text (wine's host): the marks go
// past its cells, each after everything written before it, and none of them
// reaches the console as text.
TEST(ReadLine, marks_go_past_a_console_that_keeps_escapes_as_text) {
    // Both channels write into one log, with what goes past the cells set in angle brackets, so
    // offsets in the log give the order across the two.
    class TextConsole : public ScriptedConsole {
    public:
        explicit TextConsole(std::string& log) : ScriptedConsole(80), log_(log) {}
        bool keeps_escapes_as_text() override { return true; }
        std::expected<void, plat::SysError> pass_to_terminal(std::string_view sequences) override {
            log_ += "<";
            log_ += sequences;
            log_ += ">";
            return {};
        }
        std::string& log_;
    };
    std::string log;
    TextConsole console(log);
    std::deque<std::string> history;
    LineEditor editor{{}, {}, {}, console, history, 0, 0, std::nullopt, true};
    EditorOutput out{{}, [&](std::string_view bytes) -> std::expected<void, plat::SysError> {
                         log += bytes;
                         return {};
                     }};
    console.type(u"hi");
    console.key(plat::vk::enter, 13);
    auto outcome = read_line(editor, out);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->text, "hi");

    const std::size_t prompt = log.find("\x1b]133;A;tessaloo\x07>");
    const std::size_t folder = log.find("<\x1b]9;9;\"");
    const std::size_t typed = log.find("\x1b[2K   ");
    const std::size_t command = log.find("<\x1b]133;C;tessaloo\x07>");
    ASSERT_NE(prompt, std::string::npos) << log;
    ASSERT_NE(command, std::string::npos) << log;
    EXPECT_EQ(folder, 0u) << log;
    EXPECT_LT(prompt, typed) << log;
    // When the typed line was not drawn before the mark, rfind gives npos, the largest value, and
    // the comparison fails as it should.
    EXPECT_LT(log.rfind("hi\x1b[39m", command), command) << "the typed line comes first: " << log;
    EXPECT_TRUE(log.substr(command).ends_with("hi\x1b[39m\r\n")) << log;
    std::string text = log;
    // Cutting out each bracketed part leaves what the console itself received. This needs typed
    // text and marks without angle brackets of their own.
    for (std::size_t open; (open = text.find('<')) != std::string::npos;)
        text.erase(open, text.find('>', open) - open + 1);
    EXPECT_EQ(text.find("\x1b]"), std::string::npos) << "a mark went to the console's cells: " << text;
}

class CompletionFolder : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        root_ = fs::temp_directory_path() /
                ("shell-complete-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                 std::to_string(std::random_device()()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        fs::current_path(root_);
    }
    void TearDown() override {
        // Leave the folder before removing it: Windows does not delete a process's current folder.
        fs::current_path(previous_);
        fs::remove_all(root_);
    }
    fs::path previous_, root_;
};

std::string complete(Harness& h, std::string line, std::optional<std::size_t> cursor = std::nullopt) {
    h.editor.line = line;
    h.editor.cursor = cursor.value_or(line.size());
    EXPECT_TRUE(complete_at_cursor(h.editor, h.out));
    return h.editor.line;
}

TEST_F(CompletionFolder, completes_and_quotes_file_names) {
    fs::create_directories("Program Files");
    fs::create_directories("ProgramData");
    std::ofstream("$notes.txt") << "x";
    std::ofstream("it's.txt") << "x";
    std::ofstream(".hidden") << "x";
    std::ofstream("foo.txt") << "x";
    Harness h(80);
    const std::string sep = plat::command_rules().windows_lookup ? "\\" : "/";
    // Matching ignores case, but the result takes the case on disk. Program is all that Program
    // Files and ProgramData share, so no closing space follows.
    EXPECT_EQ(complete(h, "cd prog"), "cd Program");
    EXPECT_EQ(complete(h, "cd \"Program F"), "cd \"Program Files" + sep + "\"");
    // Single quotes are needed here, since $ still expands inside double quotes; a name with an
    // apostrophe gets double quotes instead.
    EXPECT_EQ(complete(h, "echo $"), "echo '$notes.txt' ");
    EXPECT_EQ(complete(h, "cat it"), "cat \"it's.txt\" ");
    EXPECT_EQ(complete(h, "cat '"), "cat '");  // several names, nothing in common: listed
    EXPECT_EQ(complete(h, "ls ."), "ls .hidden ");
    // With the cursor at 4 just the f before it is completed; the oo behind it stays in the line.
    EXPECT_EQ(complete(h, "ls foo", 4), "ls foo.txt oo");
    EXPECT_EQ(complete(h, "sort < fo"), "sort < foo.txt ");
}

TEST_F(CompletionFolder, lists_at_most_120_names_in_columns) {
    for (int i = 0; i < 150; ++i) std::ofstream("f" + std::to_string(1000 + i)) << "";
    Harness h(80);
    // The names run from f1000 to f1149 and share f1. Once that is typed there is nothing to add,
    // so they are listed: 120 names end at f1119 and 30 remain.
    EXPECT_EQ(complete(h, "ls f"), "ls f1");
    EXPECT_EQ(complete(h, "ls f1"), "ls f1");
    EXPECT_NE(h.written.find("f1000  f1001"), std::string::npos);
    EXPECT_NE(h.written.find("... and 30 more\r\n"), std::string::npos);
    EXPECT_EQ(h.written.find("f1120"), std::string::npos);
}

TEST(Completion, command_names_come_from_the_tables_in_command_position) {
    Harness h(80);
    EXPECT_EQ(complete(h, "ech"), "echo ");
    EXPECT_EQ(complete(h, "echo a; hist"), "echo a; history ");
    EXPECT_EQ(complete(h, "ls | whi"), "ls | which ");
    EXPECT_EQ(complete(h, "CLE"), "clear ");
    EXPECT_EQ(complete(h, "CL"), "CL");  // clear and cls share nothing more: listed
    EXPECT_NE(h.written.find("clear  cls"), std::string::npos);
}

}  // namespace
}  // namespace shell
