// Markdown as the program shows it: a small dialect (fenced code, '#' and
// underlined headings, rules, quotes, nested lists, pipe tables; strong,
// emphasis, strike, code, links, images, web addresses, escapes and line
// breaks) turned into a list of blocks. No HTML, no indented code, no
// reference links.
//
// The parser is a pure function: it keeps nothing between calls and never
// fails. Input is untrusted (agent output): it runs in time linear in the
// text, and nesting of quotes and list items is bounded so hostile input
// cannot exhaust the stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorl {

// One run of text with one style. A span whose text is exactly "\n", with no
// flag set and no link, is a line break.
struct InlineSpan {
    std::string text;
    std::optional<std::string> link; // links and web addresses only
    bool bold = false;
    bool italic = false;
    bool code = false;
    bool strike = false;

    bool is_line_break() const { return text == "\n" && !link && !bold && !italic && !code && !strike; }
    bool operator==(const InlineSpan&) const = default;
};

struct MarkdownBlock {
    struct Heading {
        std::uint8_t level = 1; // 1..6
        std::vector<InlineSpan> spans;
        bool operator==(const Heading&) const = default;
    };
    struct Paragraph {
        std::vector<InlineSpan> spans;
        bool operator==(const Paragraph&) const = default;
    };
    struct Code {
        std::string language; // may be empty
        std::string text;
        bool operator==(const Code&) const = default;
    };
    struct Quote {
        std::vector<MarkdownBlock> blocks;
        bool operator==(const Quote&) const = default;
    };
    struct List {
        bool ordered = false;
        std::uint32_t start = 1; // the first item's number, when ordered
        std::vector<std::vector<MarkdownBlock>> items;
        bool operator==(const List&) const = default;
    };
    struct Table {
        std::vector<std::string> header; // plain cell texts, markup removed
        std::vector<std::vector<std::string>> rows; // may differ from the header in length
        bool operator==(const Table&) const = default;
    };
    struct Rule {
        bool operator==(const Rule&) const = default;
    };

    // The alternatives' order is the block's tag (Heading 0 .. Rule 6).
    std::variant<Heading, Paragraph, Code, Quote, List, Table, Rule> value;

    bool operator==(const MarkdownBlock&) const = default;
};

// Nesting of quotes and list items beyond this reads as paragraph text.
inline constexpr int kMaxMarkdownDepth = 32;

// The whole text: CR LF becomes LF (a lone CR stays), the text is split at
// every LF, and the lines are parsed as blocks.
std::vector<MarkdownBlock> parse_markdown(std::string_view text);

// Block parsing of lines (no line holds a line feed).
std::vector<MarkdownBlock> parse_blocks(std::span<const std::string_view> lines);

// Inline parsing of one text (headings, paragraphs, labels, table cells).
// Broken UTF-8 bytes come out as U+FFFD.
std::vector<InlineSpan> parse_inlines(std::string_view text);

// ---- line tests (on a line without its leading white space, unless said) ----

struct AtxHeading {
    std::uint8_t level = 1;
    std::string_view text;
};
std::optional<AtxHeading> atx_heading(std::string_view line);

bool is_rule(std::string_view line);

struct ListMarker {
    bool ordered = false;
    std::uint32_t number = 0; // ordered markers only
    std::size_t length = 0;   // bytes of the marker and its one space
};
std::optional<ListMarker> list_marker(std::string_view line);

// On the raw line: leading spaces, or 4 per leading tab when it starts with one.
std::size_t indent_width(std::string_view line);

bool starts_block(std::string_view line);

// The cells of one table line as plain text.
std::vector<std::string> table_cells(std::string_view line);

} // namespace quorl
