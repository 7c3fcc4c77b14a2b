#include "ui/widgets/highlight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "ui/quorl.h"

namespace {

using quorl::Token;
using quorl::TokenKind;

// Tokens as "kind:text" joined by spaces; white space runs are left out.
std::string show_tokens(std::string_view line, std::string_view language, bool json, bool& in_comment) {
    std::array<Token, quorl::kMaxLineTokens> tokens{};
    quorl::LanguageRules rules = quorl::language_rules(language);
    std::size_t n = quorl::tokenize_line(line, rules, json, in_comment, tokens);
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        std::string_view piece = line.substr(tokens[i].start, tokens[i].length);
        if (tokens[i].kind == TokenKind::plain && (piece[0] == ' ' || piece[0] == '\t')) continue;
        if (!out.empty()) out += ' ';
        out += std::to_string(int(tokens[i].kind)) + ":" + std::string(piece);
    }
    return out;
}

std::string show_tokens(std::string_view line, std::string_view language, bool json = false) {
    bool in_comment = false;
    return show_tokens(line, language, json, in_comment);
}

TEST(Highlight, OneSamplePerLanguage) {
    struct Case {
        const char* language;
        const char* line;
        const char* expected;
    };
    // kinds: 0 plain, 1 keyword, 2 type, 3 string, 4 number, 5 comment, 6 call,
    // 7 directive, 8 punctuation, 9 constant
    const Case cases[] = {
        {"rs", "let x = Vec::new(); // done", "1:let 0:x 8:= 2:Vec 8:: 8:: 6:new 8:( 8:) 8:; 5:// done"},
        {"py", "# note", "5:# note"},
        {"py", "x = None if MyClass else `y`", "0:x 8:= 9:None 1:if 2:MyClass 1:else 8:` 0:y 8:`"},
        {"sh", "echo Makefile 'a b' # c", "1:echo 0:Makefile 3:'a b' 5:# c"},
        {"c", "#include <stdio.h>", "7:#include 8:< 0:stdio 8:. 0:h 8:>"},
        {"cpp", "uint32_t n = 0x1F + 1.5f;", "2:uint32_t 0:n 8:= 4:0x1F 8:+ 4:1.5f 8:;"},
        {"js", "const s = `t ${x}`;", "1:const 0:s 8:= 3:`t ${x}` 8:;"},
        {"ts", "format(a) for", "6:format 8:( 0:a 8:) 1:for"},
        {"go", "func main() { return nil }", "1:func 6:main 8:( 8:) 8:{ 1:return 0:nil 8:}"},
        {"c", "\"a\\\"b\" 'c", "3:\"a\\\"b\" 3:'c"},
        {"c", "True false NULL X", "9:True 9:false 9:NULL 0:X"},
        {"python", "print (x)", "6:print 8:( 0:x 8:)"},
        {"unknown", "// if Foo", "8:/ 8:/ 0:if 2:Foo"},
        {"", "caf\xC3\xA9 = 1", "0:caf\xC3\xA9 8:= 4:1"},
    };
    for (const Case& c : cases) EXPECT_EQ(show_tokens(c.line, c.language), c.expected) << c.language << ": " << c.line;
}

TEST(Highlight, JsonMode) {
    EXPECT_EQ(show_tokens("\"key\"  : -5, \"v\": true, x", "", true), "6:\"key\" 8:: 4:-5 8:, 6:\"v\" 8:: 9:true 8:, 9:x");
    EXPECT_EQ(show_tokens("[\"s\", - 1]", "", true), "8:[ 3:\"s\" 8:, 8:- 4:1 8:]");
}

TEST(Highlight, BlockCommentsSpanLines) {
    bool in_comment = false;
    EXPECT_EQ(show_tokens("int a; /* start", "c", false, in_comment), "2:int 0:a 8:; 5:/* start");
    EXPECT_TRUE(in_comment);
    EXPECT_EQ(show_tokens("\tstill int", "c", false, in_comment), "5:\tstill int");
    EXPECT_TRUE(in_comment);
    EXPECT_EQ(show_tokens("*/ int b;", "c", false, in_comment), "5:*/ 2:int 0:b 8:;");
    EXPECT_FALSE(in_comment);
    EXPECT_EQ(show_tokens("/*/ x", "c", false, in_comment), "5:/*/ 0:x");
    EXPECT_FALSE(in_comment);
    // Without block comments "/*" is punctuation.
    EXPECT_EQ(show_tokens("/* x", "py", false, in_comment), "8:/ 8:* 0:x");
    EXPECT_FALSE(in_comment);
}

TEST(Highlight, LongLinesKeepTheFirstTokensAndTheCommentState) {
    std::string line(300, ';');
    line += " /* open";
    std::array<Token, quorl::kMaxLineTokens> tokens{};
    bool in_comment = false;
    std::size_t n = quorl::tokenize_line(line, quorl::language_rules("c"), false, in_comment, tokens);
    EXPECT_EQ(n, quorl::kMaxLineTokens);
    EXPECT_EQ(tokens[255].start, 255u);
    EXPECT_TRUE(in_comment);
}

TEST(Highlight, LanguageNamesAreExact) {
    EXPECT_FALSE(quorl::language_rules("C").line_comment);
    EXPECT_FALSE(quorl::language_rules("rust ").line_comment);
    EXPECT_EQ(quorl::language_rules("bash").keywords.size(), 24u);
    EXPECT_EQ(quorl::language_rules("c++").keywords.size(), 42u);
    EXPECT_EQ(quorl::language_rules("typescript").keywords.size(), 39u);
}

TEST(Highlight, PaletteByTheme) {
    quorl::SyntaxPalette dark = quorl::syntax_palette(true);
    quorl::SyntaxPalette light = quorl::syntax_palette(false);
    EXPECT_EQ(dark[0], quorl::theme_marker(5));
    EXPECT_EQ(dark[5], quorl::theme_marker(7));
    EXPECT_EQ(dark[8], quorl::theme_marker(6));
    EXPECT_EQ(dark[9], dark[4]);
    EXPECT_EQ(light[9], light[4]);
    for (std::size_t i : {1, 2, 3, 4, 6, 7}) {
        EXPECT_EQ(quorl::alpha_of(dark[i]), 255);
        EXPECT_NE(dark[i], light[i]);
        // Dark themes get light colours, light themes dark ones.
        EXPECT_GT(quorl::to_oklab(dark[i]).l, quorl::to_oklab(light[i]).l + 0.15f) << i;
    }
    // Keywords lean violet: more blue than green.
    EXPECT_GT(quorl::blue_of(dark[1]), quorl::green_of(dark[1]));
    EXPECT_GT(quorl::green_of(dark[3]), quorl::blue_of(dark[3]));
}

TEST(Highlight, PaintDrawsEveryLineAndHighlight) {
    quorl::Ctx ctx;
    quorl::begin_frame(ctx, 0.016f);
    std::int32_t node = quorl::new_node(ctx, 0);
    quorl::Node& box = quorl::node_at(ctx, node);
    box.x = 10;
    box.y = 20;
    box.w = 400;
    box.h = 200;
    quorl::CodePaint code;
    code.text = "int a;\n\tb();\n";
    code.rules = quorl::language_rules("c");
    code.palette = quorl::syntax_palette(false);
    code.first_highlight = 2;
    code.highlight_colour = quorl::rgba(255, 0, 0);
    code.line_numbers = true;
    code.gutter_width = 30;
    code.line_number_colour = quorl::rgba(0, 0, 255);
    quorl::paint_code(ctx, node, code);

    // Lowest x drawn in a colour, and the highlight's box.
    auto min_x = [&](quorl::Colour colour) {
        float x = 1e9f;
        for (const quorl::DrawVertex& v : ctx.draw.vertices)
            if (v.colour == colour) x = std::min(x, v.pos[0]);
        return x;
    };
    const quorl::DrawVertex* highlight = nullptr;
    for (const quorl::DrawVertex& v : ctx.draw.vertices)
        if (v.colour == code.highlight_colour) highlight = &v;
    ASSERT_NE(highlight, nullptr);
    // Its top edge moves to a whole pixel, less than half a pixel away.
    EXPECT_NEAR(highlight->pos[1] - highlight->local[1], 20 + code.line_height - 1 + code.line_height / 2, 0.5f);
    EXPECT_NEAR(highlight->half[0], 200, 0.01f);

    const float text_x = 10 + 30;
    const float space = quorl::text_width(ctx, quorl::kFontMono, code.font_size, " ", false);
    ASSERT_GT(space, 0);
    EXPECT_LT(min_x(code.line_number_colour), text_x - 16);
    const float type_x = min_x(code.palette[2]); // "int" at the start of line 1
    const float call_x = min_x(code.palette[6]); // "b" after a tab on line 2
    EXPECT_GE(type_x, text_x - 2);
    EXPECT_NEAR(call_x - type_x, 4 * space, 2.0f);
    quorl::end_frame(ctx);
}

} // namespace
