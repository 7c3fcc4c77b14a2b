/*
 * Checks how colour_spans divides a line into coloured pieces and how CommandCache keeps its
 * verdicts on command words. The painted helper turns the spans into text and also checks that
 * they cover the line without gaps.
 */
#include "shell/paint.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

// The line with each span shown as <class-letter>text, classes named
// p(lain) c(ommand) m(issing) o(ption) q(uoted) v(ariable) r (operator).
std::string painted(std::string_view line, CommandCache& cache) {
    // Indexed by the colour's integer value, so the letters must keep the enum's order.
    static const char letters[] = "pcmoqvr";
    std::string out;
    std::size_t expected_start = 0;
    for (const ColourSpan& span : colour_spans(line, cache)) {
        // Each span must start where the previous one ended: "a||b" gives 0-1, 1-3 and 3-4.
        EXPECT_EQ(span.start, expected_start) << "gap or overlap in " << line;
        expected_start = span.end;
        out += '<';
        out += letters[static_cast<int>(span.colour)];
        out += line.substr(span.start, span.end - span.start);
    }
    EXPECT_EQ(expected_start, line.size());
    return out;
}

TEST(ColourSpans, classes_words_by_their_place_in_the_line) {
    CommandCache cache;  // no PATH: only built-ins and cmd's commands are known
    struct Case {
        const char* line;
        const char* expected;
    };
    // A digit belongs to the operator only when it starts a word: a2>b paints a2 as plain, 2>&1 is
    // all operator.
    const Case cases[] = {
        {"", ""},
        {"   ", "<p   "},
        {"ls -la | gti x > out.txt", "<cls<p <o-la<p <r|<p <mgti<p x <r><p out.txt"},
        {"echo \"a $HOME b\" 'c $X'", "<cecho<p <q\"a <v$HOME<q b\"<p <q'c $X'"},
        {"$EDITOR file", "<v$EDITOR<p file"},
        {"\"$X\"y", "<q\"<v$X<q\"<cy"},
        {"echo a2>b 2>&1", "<cecho<p a2<r><pb <r2>&1"},
        {"echo ${HOME", "<cecho<p <v${HOME"},
        {"echo $ $-", "<cecho<p $ $-"},
        {"echo $env:Path $ENV:path", "<cecho<p <v$env:Path<p <v$ENV:path"},
        {"CD x && Cls", "<cCD<p x <r&&<p <cCls"},
        {"\"ech", "<q\"ech"},
        {">out ls", "<r><pout ls"},
        {"a||b", "<ma<r||<mb"},
    };
    for (const Case& c : cases) EXPECT_EQ(painted(c.line, cache), c.expected) << c.line;
}

TEST(ColourSpans, judges_each_command_word_once_per_prompt) {
    CommandCache cache;
    cache.known["gti"] = true;  // an answer already given stays for this prompt
    EXPECT_EQ(painted("gti", cache), "<cgti");
    painted("nosuch-word; nosuch-word", cache);
    // Must come before the lookup below, since operator[] would itself insert false for an absent
    // word.
    EXPECT_EQ(cache.known.count("nosuch-word"), 1u);
    EXPECT_FALSE(cache.known["nosuch-word"]);
}

}  // namespace
}  // namespace shell
