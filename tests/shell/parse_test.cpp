/*
 * Checks parse_line from both sides: lines it accepts are compared as text pictures of the
 * resulting CommandList, lines it rejects by their exact error message. A picture is built from
 * the inside out, with piece_text for a piece, word_text for a word and picture for the whole
 * list, so one string shows grouping, quoting and redirections together.
 */
#include "shell/parse.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

// A compact picture of a parsed line: items joined by their joiners, commands
// by " | ", words in [] with their pieces, redirections in <>.
std::string piece_text(const WordPiece& piece) {
    // The prefix keeps the quoting visible: ab'c d'e reads as u:ab,q:c d,u:e, three pieces of one
    // word.
    if (auto* t = std::get_if<Text>(&piece)) return (t->unquoted ? "u:" : "q:") + t->text;
    if (auto* v = std::get_if<Variable>(&piece)) return "$" + v->name;
    if (std::holds_alternative<LastStatus>(piece)) return "$?";
    // Whatever is left prints as ~, so a piece type added later would pass for a home folder here
    // unless it gets its own branch.
    return "~";
}

std::string word_text(const Word& word) {
    std::string out = "[";
    for (std::size_t i = 0; i < word.size(); ++i) out += (i ? "," : "") + piece_text(word[i]);
    return out + "]";
}

std::string picture(const CommandList& list) {
    // Both tables are indexed by enum values and must keep the order of Joiner and of the
    // redirection kinds.
    static const char* joiners[] = {"", " && ", " || "};
    static const char* kinds[] = {"in", "out", "err", "both", "2>&1", ">&2"};
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The first item's joiner is left out of the picture, and Always is written as ; without
        // using the table.
        out += i == 0 ? "" : (list[i].joiner == Joiner::Always ? " ; " : joiners[static_cast<int>(list[i].joiner)]);
        for (std::size_t c = 0; c < list[i].pipeline.size(); ++c) {
            if (c) out += " | ";
            const SimpleCommand& command = list[i].pipeline[c];
            for (const Word& w : command.words) out += word_text(w);
            // Redirections follow the words wherever they stood on the line, so "> out.txt echo
            // hi" shows echo and hi first.
            for (const Redirect& r : command.redirects) {
                out += "<" + std::string(kinds[static_cast<int>(r.kind)]) + (r.append ? "+" : "");
                // Joining outputs, as in 2>&1, names no file, so the target is empty and only the
                // kind is shown.
                if (!r.target.empty()) out += " " + word_text(r.target);
                out += ">";
            }
        }
    }
    return out;
}

TEST(ParseLine, builds_commands_words_and_redirections) {
    struct Case {
        const char* line;
        const char* expected;
    };
    // A digit before > picks the stream only when it is a word of its own: 2>err.txt redirects
    // err, while a2>x keeps the word a2 and redirects out. A doubled quote inside the same quotes
    // is one literal quote, so 'a''b' is a'b. Empty items around ; vanish: a;;b gives two
    // commands.
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {";", ""},
        {"a;;b", "[u:a] ; [u:b]"},
        {"; ls", "[u:ls]"},
        {"echo x&&y", "[u:echo][u:x] && [u:y]"},
        {"false || echo a && echo b", "[u:false] || [u:echo][u:a] && [u:echo][u:b]"},
        {"ls -la | grep x", "[u:ls][u:-la] | [u:grep][u:x]"},
        {"C:\\work\\app", "[u:C:\\work\\app]"},
        {"ab'c d'e", "[u:ab,q:c d,u:e]"},
        {"echo '' \"\"", "[u:echo][q:][q:]"},
        {"'a''b'", "[q:a'b]"},
        {"\"say \"\"hi\"\"\"", "[q:say \"hi\"]"},
        {"echo '$HOME' \"$HOME\"", "[u:echo][q:$HOME][q:,$HOME]"},
        {"echo $env:PATH $ENV:Path ${a b} $? $_x1", "[u:echo][$PATH][$Path][$a b][$?][$_x1]"},
        {"echo $ $/x", "[u:echo][q:$][q:$,u:/x]"},
        {"echo ~ ~/src a~ ~x", "[u:echo][~][~,u:/src][u:a~][u:~x]"},
        {"echo 2>err.txt", "[u:echo]<err [u:err.txt]>"},
        {"echo a2>x", "[u:echo][u:a2]<out [u:x]>"},
        {"> out.txt echo hi", "[u:echo][u:hi]<out [u:out.txt]>"},
        {"a >> f 1>> g 2>> h &>> i &> j < k", "[u:a]<out+ [u:f]><out+ [u:g]><err+ [u:h]><both+ [u:i]><both [u:j]><in [u:k]>"},
        {"cmd 2>&1 | more", "[u:cmd]<2>&1> | [u:more]"},
        {"cmd >&2 1>&2", "[u:cmd]<>&2><>&2>"},
        {"a\rb", "[u:a\rb]"},
    };
    for (const Case& c : cases) {
        auto parsed = parse_line(c.line);
        // Stops here on an error, because the picture below dereferences the result.
        ASSERT_TRUE(parsed.has_value()) << c.line << ": " << parsed.error();
        EXPECT_EQ(picture(*parsed), c.expected) << c.line;
    }
}

TEST(ParseLine, only_unquoted_text_can_hold_wildcards) {
    auto parsed = parse_line("echo *.txt '*' \"*\"");
    ASSERT_TRUE(parsed.has_value());
    const auto& words = (*parsed)[0].pipeline[0].words;
    // Guards the indexing below; word 0 is echo, so the three patterns are words 1 to 3.
    ASSERT_EQ(words.size(), 4u);
    EXPECT_TRUE(std::get<Text>(words[1][0]).unquoted);
    EXPECT_FALSE(std::get<Text>(words[2][0]).unquoted);
    EXPECT_FALSE(std::get<Text>(words[3][0]).unquoted);
}

TEST(ParseLine, rejects_bad_lines_with_fixed_messages) {
    struct Case {
        // A string_view carries its length, which the NUL cases need: as a C string, "echo a\0b"
        // would end after the a.
        std::string_view line;
        const char* message;
    };
    using namespace std::string_view_literals;
    // The wording for a missing command depends on where it is missing. An empty side of a pipe or
    // a redirection alone gives "expected a command"; a line that ends in && or || asks for one
    // after it. When a ; follows the joiner, as in "ls && ; pwd", the message says "before"
    // instead.
    const Case cases[] = {
        {"echo \"unclosed", "unclosed quote"},
        {"echo 'a", "unclosed quote"},
        {"echo ${x", "unclosed ${"},
        {"echo x & y", "running a command in the background with & is unsupported"},
        {"echo x &", "running a command in the background with & is unsupported"},
        {"cmd >&1", "only >&2 can join outputs"},
        {"cmd 2>&2", "only 2>&1 and 1>&2 can join outputs"},
        {"cmd 1>&", "only 2>&1 and 1>&2 can join outputs"},
        {"echo hi >", "redirection needs a filename"},
        {"echo hi > > x", "redirection needs a filename"},
        {"ls |", "expected a command"},
        {"| ls", "expected a command"},
        {"> out", "expected a command"},
        {"2>&1", "expected a command"},
        {"> out ; ls", "expected a command"},
        {"ls | ; pwd", "expected a command"},
        {"ls &&", "expected a command after && or ||"},
        {"ls ||", "expected a command after && or ||"},
        {"&& ls", "expected a command before && or ||"},
        {"ls && ; pwd", "expected a command before && or ||"},
        {"ls ; || pwd", "expected a command before && or ||"},
        // A tokenising error wins over a grouping error earlier on the line.
        {"| ls 'x", "unclosed quote"},
        // No program can take a NUL: the line is refused, never run cut short.
        {"echo a\0b"sv, "the line holds a NUL character, which no command can receive"},
        {"echo 'a\0b'"sv, "the line holds a NUL character, which no command can receive"},
        {"\0"sv, "the line holds a NUL character, which no command can receive"},
    };
    for (const Case& c : cases) {
        auto parsed = parse_line(c.line);
        // PrintToString escapes a NUL, so a failing line is reported whole.
        ASSERT_FALSE(parsed.has_value()) << testing::PrintToString(std::string(c.line));
        EXPECT_EQ(parsed.error(), c.message) << testing::PrintToString(std::string(c.line));
    }
}

}  // namespace
}  // namespace shell
