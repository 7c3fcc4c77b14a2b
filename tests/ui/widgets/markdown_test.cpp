#include "ui/widgets/markdown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quorl::InlineSpan;
using quorl::MarkdownBlock;

// Spans in a compact form: flags b i c s before a ':', "@target" after a
// link, "\n" for a line break, spans joined by '|'.
std::string show(const std::vector<InlineSpan>& spans) {
    std::string out;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const InlineSpan& s = spans[i];
        if (i) out += '|';
        if (s.is_line_break()) {
            out += "\\n";
            continue;
        }
        std::string flags;
        if (s.bold) flags += 'b';
        if (s.italic) flags += 'i';
        if (s.code) flags += 'c';
        if (s.strike) flags += 's';
        if (!flags.empty()) out += flags + ':';
        out += s.text;
        if (s.link) out += '@' + *s.link;
    }
    return out;
}

std::string show(const std::vector<MarkdownBlock>& blocks);

std::string show(const MarkdownBlock& block) {
    struct Visitor {
        std::string operator()(const MarkdownBlock::Heading& h) { return "h" + std::to_string(h.level) + "(" + show(h.spans) + ")"; }
        std::string operator()(const MarkdownBlock::Paragraph& p) { return "p(" + show(p.spans) + ")"; }
        std::string operator()(const MarkdownBlock::Code& c) { return "code[" + c.language + "](" + c.text + ")"; }
        std::string operator()(const MarkdownBlock::Quote& q) { return "quote{" + show(q.blocks) + "}"; }
        std::string operator()(const MarkdownBlock::List& l) {
            std::string out = l.ordered ? "ol" + std::to_string(l.start) : "ul";
            out += '{';
            for (std::size_t i = 0; i < l.items.size(); ++i) out += (i ? "," : "") + std::string("[") + show(l.items[i]) + "]";
            return out + '}';
        }
        std::string operator()(const MarkdownBlock::Table& t) {
            std::string out = "table(";
            auto cells = [&](const std::vector<std::string>& row) {
                for (std::size_t i = 0; i < row.size(); ++i) out += (i ? "," : "") + row[i];
            };
            cells(t.header);
            for (const auto& row : t.rows) {
                out += ';';
                cells(row);
            }
            return out + ")";
        }
        std::string operator()(const MarkdownBlock::Rule&) { return "hr"; }
    };
    return std::visit(Visitor{}, block.value);
}

std::string show(const std::vector<MarkdownBlock>& blocks) {
    std::string out;
    for (std::size_t i = 0; i < blocks.size(); ++i) out += (i ? " " : "") + show(blocks[i]);
    return out;
}

struct Case {
    const char* input;
    const char* expected;
};

TEST(Markdown, BlocksFromLines) {
    const Case cases[] = {
        {"", ""},
        {"\n\n  \n", ""},
        {"   # Title ##", "h1(Title)"},
        {"#Title", "p(#Title)"},
        {"#", "h1()"},
        {"#5", "p(#5)"},
        {"####### seven", "p(####### seven)"},
        {"###### six", "h6(six)"},
        {"#\tTab", "p(#\tTab)"},
        {"```js\n  keep  \n\tx", "code[js](  keep  \n\tx)"},
        {"```\na\n```after\nb", "code[](a) p(b)"},
        {"```\na\n~~~\nb\n```", "code[](a\n~~~\nb)"},
        {"~~~ two words \nx\n  ~~~", "code[two words](x)"},
        {"Title\n---", "h2(Title)"},
        {"A\nB\n---", "p(A|\\n|B) hr"},
        {"A\nB\n==", "h1(A|\\n|B)"},
        {"Title\n===\nmore", "p(Title|\\n|===|\\n|more)"},
        {"A\n--", "p(A|\\n|--)"},
        {"- - -", "hr"},
        {"***", "hr"},
        {"_ _ _", "hr"},
        {"-*-", "p(-*-)"},
        {"> a\n> b\nc", "quote{p(a|\\n|b)} p(c)"},
        {"> a\n\n> b", "quote{p(a)} quote{p(b)}"},
        {">> deep", "quote{quote{p(deep)}}"},
        {"- a\n  - b\n- c", "ul{[p(a) ul{[p(b)]}],[p(c)]}"},
        {"1. a\n- b", "ol1{[p(a)]} ul{[p(b)]}"},
        {"3. a\n7) b", "ol3{[p(a)],[p(b)]}"},
        {"- a\n\n- b", "ul{[p(a)],[p(b)]}"},
        {"- a\n\ntext", "ul{[p(a)]} p(text)"},
        {"- a\nlazy", "ul{[p(a|\\n|lazy)]}"},
        {"- a\n# h", "ul{[p(a)]} h1(h)"},
        {"- ", "ul{[]}"},
        {"-x", "p(-x)"},
        {"1.x", "p(1.x)"},
        {"1234567890. big", "p(1234567890. big)"},
        {"- a\n\n      code-ish\n- b", "ul{[p(a) p(code-ish)],[p(b)]}"},
        {"| a | b |\n|---|:-:|\n| 1 | 2 |", "table(a,b;1,2)"},
        {"| a | b |\nx\n| 1 | 2 |", "p(| a | b ||\\n|x|\\n|| 1 | 2 |)"},
        {"para\n| a | b |\n|---|---|", "p(para|\\n|| a | b ||\\n||---|---|)"},
        {"a|b\n-|-\n1|2|3\n\nnext", "table(a,b;1,2,3) p(next)"},
        {"|**x** [l](u)|`c`|\n|-|-|", "table(x l,c)"},
        {"||\n|-|", "table()"},
        {"a\r\nb\r\n", "p(a|\\n|b)"},
        {"```sh\r\n  x  \r\ny\r\n```\r\nz", "code[sh](  x  \ny) p(z)"},
        {"a\rb", "p(a\rb)"},
    };
    for (const Case& c : cases) EXPECT_EQ(show(quorl::parse_markdown(c.input)), c.expected) << c.input;
}

TEST(Markdown, InlineStyles) {
    const Case cases[] = {
        {"**bold**", "b:bold"},
        {"__bold__", "b:bold"},
        {"**mixed__", "**mixed__"},
        {"**a__ **b**", "b:a| |b:b"},
        {"*it*", "i:it"},
        {"_it_", "i:it"},
        {"~~gone~~", "s:gone"},
        {"`code`", "c:code"},
        {"**a", "**a"},
        {"2 * 3 * 4", "2 * 3 * 4"},
        {"a_b_c", "a_b_c"},
        {"\\*x\\*", "*x*"},
        {"\\a", "\\a"},
        {"~single~", "~single~"},
        {"*a **b** c*", "i:a |bi:b|i: c"},
        {"**open", "**open"},
        {"``", "c:"},
        {"``x``", "c:|x|c:"},
        {"`a\\*b`", "c:a\\*b"},
        {"*`x`*", "ic:x"},
        {"a\nb", "a|\\n|b"},
        {"x*", "x*"},
        {"*x", "*x"},
    };
    for (const Case& c : cases) EXPECT_EQ(show(quorl::parse_inlines(c.input)), c.expected) << c.input;
}

TEST(Markdown, LinksImagesAndAddresses) {
    const Case cases[] = {
        {"[site](http://a.b \"Title\")", "site@http://a.b"},
        {"![logo](a.png)", "logo"},
        {"[a]()", "a@"},
        {"[a]( )", "a@"},
        {"[**b** c](u)", "b:b@u| c@u"},
        {"**[x](u)**", "b:x@u"},
        {"~~[x](u)~~", "x@u"},
        {"[a] (b)", "[a] (b)"},
        {"[a](b", "[a](b"},
        {"[a [b](c)", "a [b@c"},
        {"!x", "!x"},
        {"![", "!["},
        {"<https://x.y/z>", "https://x.y/z@https://x.y/z"},
        {"<ftp://x>", "<ftp://x>"},
        {"<https://x", "<|https://x@https://x"},
        {"see https://x.y.", "see |https://x.y@https://x.y|."},
        {"(http://x.y)", "(|http://x.y@http://x.y|)"},
        {"ahttp://x.y", "ahttp://x.y"},
        {"http://", "http://@http://"},
        {"*http://a.b*", "i:http://a.b*@http://a.b*"},
    };
    for (const Case& c : cases) EXPECT_EQ(show(quorl::parse_inlines(c.input)), c.expected) << c.input;
}

TEST(Markdown, LineTests) {
    EXPECT_EQ(quorl::indent_width("\t  x"), 4u);
    EXPECT_EQ(quorl::indent_width("  \tx"), 2u);
    EXPECT_EQ(quorl::indent_width("\t\tx"), 8u);
    auto marker = quorl::list_marker("12) x");
    ASSERT_TRUE(marker);
    EXPECT_TRUE(marker->ordered);
    EXPECT_EQ(marker->number, 12u);
    EXPECT_EQ(marker->length, 4u);
    EXPECT_EQ(quorl::list_marker("999999999. x")->number, 999999999u);
    EXPECT_FALSE(quorl::starts_block("| a | b |"));
    EXPECT_TRUE(quorl::starts_block("~~~"));
    EXPECT_FALSE(quorl::starts_block("~~"));
}

TEST(Markdown, UnicodeWhiteSpaceAndBrokenBytes) {
    // U+3000 trims like a space; a broken byte reads as U+FFFD.
    EXPECT_EQ(show(quorl::parse_markdown("\xE3\x80\x80# x\xE3\x80\x80")), "h1(x)");
    EXPECT_EQ(show(quorl::parse_inlines("a\xFF")), "a\xEF\xBF\xBD");
    // A letter beyond ASCII keeps an underscore inside its word.
    EXPECT_EQ(show(quorl::parse_inlines("\xC3\xA9_b_")), "\xC3\xA9_b_");
}

TEST(Markdown, HostileNestingIsBounded) {
    std::string quotes(100000, '>');
    quotes += " x";
    auto blocks = quorl::parse_markdown(quotes);
    int depth = 0;
    const std::vector<MarkdownBlock>* level = &blocks;
    while (level->size() == 1 && std::holds_alternative<MarkdownBlock::Quote>((*level)[0].value)) {
        level = &std::get<MarkdownBlock::Quote>((*level)[0].value).blocks;
        ++depth;
    }
    EXPECT_EQ(depth, quorl::kMaxMarkdownDepth);
    ASSERT_EQ(level->size(), 1u);
    EXPECT_TRUE(std::holds_alternative<MarkdownBlock::Paragraph>((*level)[0].value));

    std::string lists;
    for (int i = 0; i < 200; ++i) lists += std::string(std::size_t(i) * 2, ' ') + "- x\n";
    EXPECT_FALSE(quorl::parse_markdown(lists).empty());
}

} // namespace
