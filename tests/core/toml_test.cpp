/*
 * Checks parse_toml, toml_quote and is_utf8 against exact results, including the full wording of
 * parse errors. A parse gives either a document or an error that begins with the line it stopped
 * on. The document is a flat list of tables in file order, with the unnamed root table first;
 * lookups by key or table name take the last match. A value is read through the accessor for its
 * kind, whose result has to be tested before use when the kind is in doubt. Quoting and parsing
 * are also checked as a pair: what toml_quote writes must parse back to the same bytes.
 */
#include "core/toml.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Gives null if the key is absent. Otherwise the pointer leads into doc, which must outlive it.
const core::TomlValue* root_value(const core::TomlDocument& doc, std::string_view key) { return doc.root().find(key); }

// A failed parse marks the test as failed but still returns a document with an empty root table,
// so callers can go on to use root(). EXPECT is needed because ASSERT works only in functions that
// return void.
core::TomlDocument parse_ok(std::string_view text) {
    auto doc = core::parse_toml(text);
    EXPECT_TRUE(doc) << text << " -> " << (doc ? "" : doc.error());
    return doc ? *doc : core::TomlDocument{{core::TomlTable{}}};
}

}  // namespace

TEST(ParseToml, empty_and_comment_only_texts_give_the_bare_root_table) {
    // The last text is a UTF-8 byte order mark alone, which must be skipped and not read as the
    // start of a key.
    for (std::string_view text : {"", "# only a comment", "\n\n  \t# a\r\n# b\n", "\xEF\xBB\xBF"}) {
        auto doc = parse_ok(text);
        ASSERT_EQ(doc.tables.size(), 1u) << text;
        EXPECT_EQ(doc.tables[0].name, "");
        EXPECT_TRUE(doc.tables[0].entries.empty());
    }
}

TEST(ParseToml, refuses_what_the_subset_leaves_out_and_names_the_line) {
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    const Case cases[] = {
        {"theme = \"dark\" x", "line 1: unexpected text after the value"},
        {"a.b = 1", "line 1: dotted keys are not supported"},
        {"[[panel] ]", "line 1: expected ] after the table name"},
        {"[dark", "line 1: expected ] after the table name"},
        {"x = 0x10", "line 1: expected a value: \"text\", a number, true/false or [list]"},
        {"a = 1\nx = ", "line 2: expected a value: \"text\", a number, true/false or [list]"},
        {"x = 1.2.3", "line 1: expected a value: \"text\", a number, true/false or [list]"},
        {"x = .", "line 1: expected a value: \"text\", a number, true/false or [list]"},
        {"x = 1e", "line 1: expected a value: \"text\", a number, true/false or [list]"},
        {"path = \"C:\\q\"",
         "line 1: unknown escape in a string (write \\\\ for a backslash, or use 'single quotes')"},
        {"s = \"\"\"x\"\"\"", "line 1: multi-line strings are not supported"},
        {"s = '''x'''", "line 1: multi-line strings are not supported"},
        {"a = 1\nb = 2\ns = \"broken\nrest\"", "line 4: unterminated string"},
        {"s = \"open", "line 1: unterminated string"},
        {"s = \"ends in \\", "line 1: unterminated string"},
        {"e = \"\\ud800\"", "line 1: bad \\u escape"},
        {"e = \"\\U00110000\"", "line 1: bad \\u escape"},
        {"e = \"\\u12\"", "line 1: bad \\u escape"},
        {"e = \"\\u12", "line 1: bad \\u escape"},
        {"s = \"\xC3\"", "line 1: not UTF-8"},
        {"s = '\xED\xA0\x80'", "line 1: not UTF-8"},
        {"t = {a = 1}", "line 1: inline tables are not supported"},
        {"= 1", "line 1: expected a key"},
        {"[]", "line 1: expected a key"},
        {"key 1", "line 1: expected = after the key"},
        {"key", "line 1: expected = after the key"},
        {"a = [1 2]", "line 1: expected , or ] in the array"},
        {"a = [1,\n2", "line 2: expected , or ] in the array"},
        // Only line feeds count: carriage-return line ends keep every error on line 1.
        {"a = 1\rb = 2\rc = ?", "line 1: expected a value: \"text\", a number, true/false or [list]"},
    };
    for (const auto& c : cases) {
        auto doc = core::parse_toml(c.text);
        ASSERT_FALSE(doc) << c.text;
        EXPECT_EQ(doc.error(), c.error) << c.text;
    }
}

TEST(ParseToml, reads_keys_comments_and_tables_in_file_order) {
    // Repeated headers are neither merged nor refused: the root, two dark and two panel tables
    // make five. [[panel]] and [panel] give the same name.
    auto doc = parse_ok(
        "theme = \"dark\"  # note\n"
        "\"a.b\" = 1\n"
        "'lit key' = true\n"
        "theme = 'light'\n"
        "[ dark ]\n"
        "x = 1\n"
        "[dark]\n"
        "[[panel]]\n"
        "name = \"api\"\n"
        "[panel]\r\n");
    ASSERT_EQ(doc.tables.size(), 5u);
    const auto& root = doc.root();
    // Both theme lines are kept as entries, which makes four; the choice between them is left to
    // find.
    ASSERT_EQ(root.entries.size(), 4u);
    EXPECT_EQ(root.entries[1].key, "a.b");
    EXPECT_EQ(root.entries[2].key, "lit key");
    ASSERT_TRUE(root.find("theme")->as_string());
    EXPECT_EQ(*root.find("theme")->as_string(), "light");  // the last occurrence wins
    EXPECT_EQ(doc.tables[1].name, "dark");
    EXPECT_EQ(doc.tables[2].name, "dark");
    // This is the second, empty dark table, so x = 1 from the first one cannot be reached through
    // last_table.
    EXPECT_EQ(doc.last_table("dark"), &doc.tables[2]);
    EXPECT_EQ(doc.tables[3].name, "panel");
    EXPECT_EQ(doc.tables[4].name, "panel");
    EXPECT_EQ(doc.last_table("Dark"), nullptr);
}

TEST(ParseToml, reads_numbers_booleans_and_strings) {
    // Underscores are dropped from bare words before they are read, so 1_000 is 1000 and even
    // tr_ue is true. Single quotes keep backslashes as they are, while in double quotes the \t of
    // "C:\temp" turns into a tab. A raw carriage return is allowed inside a string, unlike a line
    // feed.
    auto doc = parse_ok(
        "size = 1_000\n"
        "x = tr_ue\n"
        "f = false\n"
        "i = inf\n"
        "n = -Infinity\n"
        "nan = NaN\n"
        "neg = -2.5e-1\n"
        "plus = +3\n"
        "half = .5\n"
        "whole = 5.\n"
        "lit = 'C:\\temp\\new'\n"
        "tab = \"C:\\temp\"\n"
        "empty = \"\"\n"
        "e1 = \"\\u00e9\"\n"
        "e2 = \"\\U000000e9\"\n"
        "esc = \"\\b\\f\\n\\r\\\"\\\\\"\n"
        "raw = \"a\rb\"\n");
    // The fallback is a value that no check below expects, so a missing key fails its check
    // without a null pointer being followed.
    auto number = [&](std::string_view key) {
        auto* v = root_value(doc, key);
        EXPECT_TRUE(v && v->as_number()) << key;
        return v && v->as_number() ? *v->as_number() : -12345.0;
    };
    auto text = [&](std::string_view key) {
        auto* v = root_value(doc, key);
        EXPECT_TRUE(v && v->as_string()) << key;
        return v && v->as_string() ? *v->as_string() : std::string("<none>");
    };
    EXPECT_EQ(number("size"), 1000.0);
    ASSERT_TRUE(root_value(doc, "x")->as_bool());
    EXPECT_TRUE(*root_value(doc, "x")->as_bool());
    EXPECT_FALSE(*root_value(doc, "f")->as_bool());
    // isinf holds for both signs, so the sign is checked apart.
    EXPECT_TRUE(std::isinf(number("i")) && number("i") > 0);
    EXPECT_TRUE(std::isinf(number("n")) && number("n") < 0);
    // NaN compares unequal even to itself, which rules out EXPECT_EQ.
    EXPECT_TRUE(std::isnan(number("nan")));
    EXPECT_EQ(number("neg"), -0.25);
    EXPECT_EQ(number("plus"), 3.0);
    EXPECT_EQ(number("half"), 0.5);
    EXPECT_EQ(number("whole"), 5.0);
    EXPECT_EQ(text("lit"), "C:\\temp\\new");
    EXPECT_EQ(text("tab"), "C:\temp");
    EXPECT_EQ(text("empty"), "");
    EXPECT_EQ(text("e1"), "\xC3\xA9");
    EXPECT_EQ(text("e2"), "\xC3\xA9");
    EXPECT_EQ(text("esc"), "\b\f\n\r\"\\");
    EXPECT_EQ(text("raw"), "a\rb");
}

TEST(ParseToml, arrays_span_lines_with_comments_and_mix_kinds) {
    // A comma before the closing bracket adds no element: mixed has three, the last being an array
    // of two.
    auto doc = parse_ok(
        "ansi = [\n"
        "  \"#000000\", # black\n"
        "]\n"
        "mixed = [1, 'a', [true, []], ]\n"
        "none = []\n");
    auto* ansi = root_value(doc, "ansi")->as_array();
    ASSERT_TRUE(ansi);
    ASSERT_EQ(ansi->size(), 1u);
    EXPECT_EQ(*(*ansi)[0].as_string(), "#000000");
    auto* mixed = root_value(doc, "mixed")->as_array();
    ASSERT_TRUE(mixed);
    ASSERT_EQ(mixed->size(), 3u);
    EXPECT_EQ(*(*mixed)[0].as_number(), 1.0);
    ASSERT_TRUE((*mixed)[2].as_array());
    EXPECT_EQ((*mixed)[2].as_array()->size(), 2u);
    EXPECT_TRUE(root_value(doc, "none")->as_array()->empty());
}

TEST(ParseToml, deep_array_nesting_is_refused_without_exhausting_the_stack) {
    // A parser that recursed once per bracket without a limit could overflow the stack here. The
    // arrays are also never closed, so the depth limit has to be hit before the end of the text
    // for this error to appear.
    std::string deep = "a = " + std::string(100000, '[');
    auto doc = core::parse_toml(deep);
    ASSERT_FALSE(doc);
    EXPECT_EQ(doc.error(), "line 1: arrays are nested too deeply");
    // The limit itself is still allowed, which pins the check against being off by one.
    std::string allowed = "a = " + std::string(core::kTomlMaxArrayDepth, '[') + std::string(core::kTomlMaxArrayDepth, ']');
    EXPECT_TRUE(core::parse_toml(allowed));
}

TEST(TomlQuote, escapes_controls_and_reads_back_unchanged) {
    EXPECT_EQ(core::toml_quote("\t\r\""), "\"\\t\\u000D\\\"\"");
    EXPECT_EQ(core::toml_quote(""), "\"\"");
    EXPECT_EQ(core::toml_quote("a\\b"), "\"a\\\\b\"");
    EXPECT_EQ(core::toml_quote("x\x7Fy\xC2\x85z\xC3\xA9\n"), "\"x\\u007Fy\\u0085z\xC3\xA9\\n\"");
    // The length 8 counts the NUL in the middle (3 + 1 + 4); without it the string would end after
    // nul. The last text puts U+009F, the last control of its range, next to U+00A0, which is no
    // control.
    const std::string texts[] = {"C:\\work\\api", "say \"hi\"", std::string("nul\0here", 8), "line\nfeed\r\x01\x1F",
                                 "caf\xC3\xA9 \xF0\x9F\x98\x80", "'single'", "#not a comment", "\xC2\x9F\xC2\xA0"};
    for (const auto& text : texts) {
        auto doc = core::parse_toml("k = " + core::toml_quote(text));
        ASSERT_TRUE(doc) << core::toml_quote(text);
        EXPECT_EQ(*doc->root().find("k")->as_string(), text);
    }
}

TEST(TomlStrings, quotes_each_text_so_that_it_stays_valid_toml) {
    std::vector<std::string> quoted;
    for (const char* text : {"C:\\a \"b\"", "", "two\nlines"}) quoted.push_back(core::toml_quote(text));
    EXPECT_EQ(quoted[0], "\"C:\\\\a \\\"b\\\"\"");
    EXPECT_EQ(quoted[1], "\"\"");
    EXPECT_EQ(quoted[2], "\"two\\nlines\"");
    // Each quoted text brings its own quote marks, so commas are enough to join them, and the
    // empty one still counts as an item.
    auto doc = core::parse_toml("notify = [" + quoted[0] + ", " + quoted[1] + ", " + quoted[2] + "]");
    ASSERT_TRUE(doc);
    auto* items = doc->root().find("notify")->as_array();
    ASSERT_EQ(items->size(), 3u);
    EXPECT_EQ(*(*items)[2].as_string(), "two\nlines");
}

TEST(Toml, is_utf8_finds_a_broken_byte_at_any_place_in_a_long_text) {
    // A long ASCII text, with one sequence put at each offset: before,
    // inside and after an aligned run of eight bytes, and at the very end.
    struct Case {
        const char* name;
        std::string sequence;
        bool valid;
    };
    const Case cases[] = {
        {"plain ASCII", "a", true},
        {"two-byte letter", "\xC3\xA9", true},
        {"three-byte sign", "\xE2\x82\xAC", true},
        {"four-byte emoji", "\xF0\x9F\x98\x80", true},
        {"a written replacement character", "\xEF\xBF\xBD", true},
        {"lone continuation byte", "\x80", false},
        {"lead byte without its continuation", "\xC3", false},
        {"overlong slash", "\xC0\xAF", false},
        {"surrogate half", "\xED\xA0\x80", false},
        {"past the last code point", "\xF4\x90\x80\x80", false},
        {"byte never used", "\xFF", false},
    };
    // Forty bytes make five runs of eight, and the sequence is inserted at all 41 offsets, so
    // longer ones also straddle two runs. A lone lead byte is cut off by an x at most offsets and
    // by the end of the text at the last.
    const std::string ascii(40, 'x');
    for (const Case& c : cases) {
        for (std::size_t at = 0; at <= ascii.size(); ++at) {
            const std::string text = ascii.substr(0, at) + c.sequence + ascii.substr(at);
            EXPECT_EQ(core::is_utf8(text), c.valid) << c.name << " at " << at;
        }
        // Alone, each sequence is shorter than eight bytes, so no full run exists.
        EXPECT_EQ(core::is_utf8(c.sequence), c.valid) << c.name << " alone";
    }
    EXPECT_TRUE(core::is_utf8(""));
}
