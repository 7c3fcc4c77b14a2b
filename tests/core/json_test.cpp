/*
 * Pins the behaviour of core::Json and its reader and writer: which texts parse, how numbers and
 * strings are kept, what the indented and compact forms look like, and how values compare, copy
 * and change. Most tests go through json_parse and check the result with typed reads or by writing
 * it out again. Others build values through calls such as push and set, which reach depths the
 * reader refuses. Several destroy a parsed document on purpose while copies, moved parts or views
 * taken from it are still in use, so ownership is tested along with content.
 */
#include "core/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using core::Json;
using core::json_parse;

namespace {

// Wraps inner in depth lists: nest(2, "1") gives "[[1]]". With an empty inner the innermost list
// is empty, which matters at the depth limit.
std::string nest(int depth, std::string_view inner) {
    return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

// Normalises text by parsing and rewriting it. A text that fails to parse gives a marker, so the
// comparison fails with a readable difference rather than through an empty optional.
std::string compact(std::string_view text) {
    auto value = json_parse(text);
    return value ? core::json_to_compact_text(*value) : "<not json>";
}

}  // namespace

TEST(JsonParse, accepts_and_rejects_whole_texts) {
    struct Case {
        std::string text;
        bool parses;
    };
    // One value must fill the whole text, with only whitespace around it. A leading byte order
    // mark is skipped but does not count as a value, so alone it is rejected like an empty text.
    // Inside strings, raw control characters and malformed UTF-8 are refused rather than repaired.
    const Case cases[] = {
        {"  [1, 2]  \r\n", true},
        {"[1, 2] x", false},
        {"[1, 2,]", false},
        {"{\"a\":1,}", false},
        {"[,1]", false},
        {"{,}", false},
        {"", false},
        {"   ", false},
        {"\xEF\xBB\xBF", false},
        {"\xEF\xBB\xBF{}", true},
        {"\xEF\xBB\xBF \"x\"", true},
        {"null", true},
        {"nullx", false},
        {"[truefalse]", false},
        {"nul", false},
        {"{\"a\" 1}", false},
        {"{1:2}", false},
        {"[1 2]", false},
        {"\"tab\there\"", false},
        {"\"unterminated", false},
        {"\"bad escape \\x\"", false},
        {"\"short \\u12\"", false},
        {"\"not hex \\u12G4\"", false},
        {"[1]\x0B", false},  // vertical tab is not whitespace
        {"\"\xC3\"", false},          // truncated sequence
        {"\"\xC0\xAF\"", false},      // overlong
        {"\"\xED\xA0\x80\"", false},  // encoded surrogate
        {"\"\xF4\x90\x80\x80\"", false},  // beyond U+10FFFF
        {"\"\xFF\"", false},
        {"\"\xF0\x9F\x98\x80\"", true},
    };
    for (const Case& c : cases) EXPECT_EQ(json_parse(c.text).has_value(), c.parses) << c.text;
}

TEST(JsonParse, numbers_follow_the_grammar_and_keep_their_text) {
    // The spelling is kept rather than a converted value, so thirty digits, a negative zero and an
    // exponent no double can hold all come back character for character.
    for (std::string good : {"-0", "0", "0.5e-3", "1E+9", "-0.50e+3", "123456789012345678901234567890", "1e999"}) {
        auto value = json_parse(good);
        ASSERT_TRUE(value) << good;
        ASSERT_TRUE(value->as_number_text()) << good;
        EXPECT_EQ(*value->as_number_text(), good);
        EXPECT_EQ(core::json_to_text(*value), good);
    }
    for (std::string bad : {"01", "-00", "1.", ".5", "1e", "1e+", "+1", "-", "Infinity", "NaN", "-a"})
        EXPECT_FALSE(json_parse(bad)) << bad;
}

TEST(JsonParse, numbers_convert_on_request_only) {
    EXPECT_EQ(json_parse("42")->as_int(), 42);
    EXPECT_EQ(json_parse("-7")->as_int(), -7);
    // as_int gives nothing for a fraction and nothing for a value that does not fit: twenty nines
    // are far above the 64-bit maximum of about 9.2e18.
    EXPECT_EQ(json_parse("1.5")->as_int(), std::nullopt);
    EXPECT_EQ(json_parse("99999999999999999999")->as_int(), std::nullopt);
    EXPECT_EQ(json_parse("2.5e2")->as_double(), 250.0);
    // Out of range: too small keeps its sign as a zero, too large becomes infinite.
    struct OutOfRange {
        const char* text;
        double value;
    };
    const OutOfRange out_of_range[] = {{"1e-400", 0.0}, {"-1e-400", -0.0}, {"1e999", HUGE_VAL}, {"-1e999", -HUGE_VAL}};
    for (const OutOfRange& c : out_of_range) {
        const std::optional<double> value = json_parse(c.text)->as_double();
        ASSERT_TRUE(value) << c.text;
        EXPECT_EQ(*value, c.value) << c.text;
        // 0.0 and -0.0 compare equal, so the sign has to be checked separately.
        EXPECT_EQ(std::signbit(*value), std::signbit(c.value)) << c.text;
    }
    EXPECT_EQ(json_parse("\"3\"")->as_double(), std::nullopt);
    // Equality of numbers goes by their text, so 1 and 1.0 differ although their values are the
    // same.
    EXPECT_FALSE(core::json_equals(*json_parse("1"), *json_parse("1.0")));
}

TEST(JsonParse, string_escapes_and_surrogates) {
    struct Case {
        std::string text;
        std::string value;
    };
    // A surrogate pair joins into one code point: d83d contributes 0x3d shifted left by 10, de00
    // contributes 0x200, and with 0x10000 added that makes U+1F600, four bytes in UTF-8. Half a
    // pair standing alone becomes U+FFFD, the bytes EF BF BD.
    const Case cases[] = {
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
        {R"("\ud83d")", "\xEF\xBF\xBD"},
        {R"("\ude00")", "\xEF\xBF\xBD"},
        {R"("\ud83dx")", "\xEF\xBF\xBDx"},
        {R"("\u00e9")", "\xC3\xA9"},
        {R"("\u0000")", std::string(1, '\0')},
        {R"("a\"b\\c\/d\b\f\n\r\t")", "a\"b\\c/d\b\f\n\r\t"},
        {"\"caf\xC3\xA9 \\n \xE2\x82\xAC\"", "caf\xC3\xA9 \n \xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        auto value = json_parse(c.text);
        ASSERT_TRUE(value && value->as_string()) << c.text;
        EXPECT_EQ(*value->as_string(), c.value) << c.text;
    }
    EXPECT_FALSE(json_parse(R"("\ud83d\u0041")"));
    EXPECT_FALSE(json_parse(R"("\ud83d\uZZZZ")"));
}

TEST(JsonParse, string_runs_stop_at_every_position) {
    // Plain text is scanned several bytes at a time; whatever ends a run must
    // be seen wherever it falls.
    struct Stop {
        std::string bytes;  // put into the text
        std::string value;  // what they read as; unused when the text fails
        bool parses;
    };
    const Stop stops[] = {
        {"\\n", "\n", true},
        {"\\\"", "\"", true},
        {"\xC3\xA9", "\xC3\xA9", true},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", true},
        {"\x7F", "\x7F", true},
        {"\x1F", "", false},
        {std::string(1, '\0'), "", false},
        {"\xC3(", "", false},
        {"\xFF", "", false},
    };
    for (const Stop& stop : stops) {
        // Eighteen starting offsets move the stop through every position of an eight-byte step,
        // and of a sixteen-byte one. The tail varies between 9 and 13 characters, so the distance
        // to the closing quote changes too.
        for (std::size_t before = 0; before < 18; ++before) {
            const std::string head(before, 'a');
            const std::string tail(before % 5 + 9, 'z');
            auto value = json_parse("\"" + head + stop.bytes + tail + "\"");
            ASSERT_EQ(value.has_value(), stop.parses) << testing::PrintToString(stop.bytes) << " after " << before;
            if (stop.parses) {
                EXPECT_EQ(*value->as_string(), head + stop.value + tail) << before;
            }
        }
    }
    // A run ends at the quote however the text around it falls.
    for (std::size_t length = 0; length < 20; ++length)
        EXPECT_EQ(*json_parse("[\"" + std::string(length, 'q') + "\",1]")->as_array()->front().as_string(),
                  std::string(length, 'q'));
}

TEST(JsonParse, repeated_key_keeps_first_place_and_last_value) {
    EXPECT_EQ(compact(R"({"a": 1, "b": 2, "a": 3})"), R"({"a":3,"b":2})");
    // The same rule with a long key, which must be recognised as a repeat just as a short one is.
    EXPECT_EQ(compact(R"({"a key longer than a value holds": 1, "b": 2, "a key longer than a value holds": 3})"),
              R"({"a key longer than a value holds":3,"b":2})");
    EXPECT_EQ(compact(R"({"a\u0041": 1, "aA": 2})"), R"({"aA":2})");  // an unescaped key repeats a plain one
    // Big objects find repeats through an index; the result must be the same.
    std::string text = "{";
    // Every pair ends in a comma, so the repeats of k5 and k0 can follow directly. That makes 102
    // pairs but only 100 members, with k0 and k5 still in their first places.
    for (int i = 0; i < 100; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    text += "\"k5\":\"last\",\"k0\":null}";
    auto value = json_parse(text);
    ASSERT_TRUE(value);
    const auto& members = *value->as_object();
    ASSERT_EQ(members.size(), 100u);
    EXPECT_EQ(members[0].key, "k0");
    EXPECT_TRUE(members[0].value.is_null());
    EXPECT_EQ(*members[5].value.as_string(), "last");
    EXPECT_EQ(members[99].key, "k99");
}

TEST(JsonParse, depth_is_bounded) {
    // A value may have at most 256 containers around it. The number in nest(257, "1") has 257 and
    // fails, while the innermost empty list of nest(257, "") has 256 and passes.
    EXPECT_TRUE(json_parse(nest(256, "1")));
    EXPECT_FALSE(json_parse(nest(257, "1")));
    EXPECT_TRUE(json_parse(nest(257, "")));
    EXPECT_FALSE(json_parse(nest(258, "")));
    std::string objects;
    for (int i = 0; i < 256; ++i) objects += "{\"k\":";
    EXPECT_TRUE(json_parse(objects + "1" + std::string(256, '}')));
    // Objects and lists share one count: the number here sits inside 256 objects and one list.
    EXPECT_FALSE(json_parse(objects + "[1]" + std::string(256, '}')));
    // Deep hostile input fails without exhausting the stack.
    EXPECT_FALSE(json_parse(std::string(1'000'000, '[')));
}

TEST(JsonWrite, indented_form) {
    Json doc = Json::object();
    doc.set("name", Json::string("api"));
    doc.set("tags", Json::array({Json::string("a"), Json::string("b")}));
    doc.set("empty", Json::array());
    EXPECT_EQ(core::json_to_text(doc),
              "{\n  \"name\": \"api\",\n  \"tags\": [\n    \"a\",\n    \"b\"\n  ],\n  \"empty\": []\n}");
    EXPECT_EQ(core::json_to_text(*json_parse(R"({"k":[]})")), "{\n  \"k\": []\n}");
    EXPECT_EQ(core::json_to_text(Json::object()), "{}");

    std::string out;
    // The level 2 applies to the lines after the first: items are indented by (2 + 1) * 2 = 6
    // spaces and the closing bracket by 4. The opening bracket gets none, because the caller has
    // already placed it on its line.
    core::json_write_value(*json_parse("[1]"), 2, out);
    EXPECT_EQ(out, "[\n      1\n    ]");
}

TEST(JsonWrite, compact_form) {
    EXPECT_EQ(compact(R"( { "a" : [ 1 , { } , [ ] , null , true , false ] , "b" : "x" } )"),
              R"({"a":[1,{},[],null,true,false],"b":"x"})");
}

TEST(JsonWrite, string_quoting) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    const Case cases[] = {
        {"\x1F", R"("\u001f")"},
        {"\x1B[0m", R"("\u001b[0m")"},
        {"\x0B", R"("\u000b")"},
        {std::string(1, '\0'), R"("\u0000")"},
        {"a/b", R"("a/b")"},
        {"\x7F", "\"\x7F\""},
        {"\xC3\xA9", "\"\xC3\xA9\""},
        {"\t\"\\\n", R"("\t\"\\\n")"},
        {"\b\f\r", R"("\b\f\r")"},
    };
    for (const Case& c : cases) {
        std::string out;
        core::json_write_string(c.text, out);
        EXPECT_EQ(out, c.quoted);
        // Reading the quoted text back must restore the original bytes, including a zero byte.
        auto back = json_parse(out);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back->as_string(), c.text);
    }
}

TEST(JsonWrite, round_trip_of_a_files_indented_form_is_exact) {
    const std::string text =
        "{\n  \"tasks\": [\n    {\n      \"id\": 17,\n      \"title\": \"Fix \\\"login\\\"\\n\",\n"
        "      \"score\": -0.50e+3,\n      \"done\": false,\n      \"tags\": [],\n      \"meta\": {}\n"
        "    }\n  ],\n  \"note\": null\n}";
    auto value = json_parse(text);
    ASSERT_TRUE(value);
    // Holds only because the input already has the writer's layout: two spaces a level and empty
    // containers on one line. The odd spelling -0.50e+3 must survive as well.
    EXPECT_EQ(core::json_to_text(*value), text);
    EXPECT_TRUE(core::json_equals(*json_parse(core::json_to_compact_text(*value)), *value));
}

TEST(JsonValue, equality_is_structural_and_ordered) {
    EXPECT_TRUE(core::json_equals(*json_parse(R"({"a":1,"b":[2]})"), *json_parse(R"({ "a" : 1, "b" : [ 2 ] })")));
    // Member order is part of equality, so the same pairs in another order are unequal; whitespace
    // in the source text is not.
    EXPECT_FALSE(core::json_equals(*json_parse(R"({"a":1,"b":2})"), *json_parse(R"({"b":2,"a":1})")));
    EXPECT_FALSE(core::json_equals(*json_parse("[1,2]"), *json_parse("[1]")));
    EXPECT_FALSE(core::json_equals(*json_parse("[1]"), *json_parse("[1,2]")));
    // The same values under other keys.
    EXPECT_FALSE(core::json_equals(*json_parse(R"({"a":1})"), *json_parse(R"({"b":1})")));
    EXPECT_FALSE(core::json_equals(*json_parse(R"({"a":1,"b":[2]})"), *json_parse(R"({"a":1,"c":[2]})")));
    // Other member counts, either side the smaller: unequal, and nothing is
    // read past the smaller object's end.
    EXPECT_FALSE(core::json_equals(*json_parse(R"({"a":1})"), *json_parse(R"({"a":1,"b":2})")));
    EXPECT_FALSE(core::json_equals(*json_parse(R"({"a":1,"b":2})"), *json_parse(R"({"a":1})")));
    EXPECT_FALSE(core::json_equals(*json_parse(R"({"x":{"a":1,"b":2}})"), *json_parse(R"({"x":{}})")));
    EXPECT_FALSE(core::json_equals(*json_parse("\"1\""), *json_parse("1")));
    EXPECT_FALSE(core::json_equals(*json_parse("true"), *json_parse("false")));
    EXPECT_TRUE(core::json_equals(Json::null(), *json_parse("null")));
}

TEST(JsonValue, entry_or_insert) {
    Json object = *json_parse(R"({"a":1})");
    // The key is present, so the result points at the value already there and the default is
    // dropped.
    Json* existing = core::json_entry_or_insert(object, "a", Json::string("unused"));
    ASSERT_TRUE(existing);
    EXPECT_EQ(*existing->as_number_text(), "1");
    EXPECT_EQ(core::json_to_compact_text(object), R"({"a":1})");

    Json* added = core::json_entry_or_insert(object, "b", Json::array());
    ASSERT_TRUE(added);
    // The pointer leads into the object itself, so a push through it shows up when the object is
    // written.
    added->push(Json::boolean(true));
    EXPECT_EQ(core::json_to_compact_text(object), R"({"a":1,"b":[true]})");

    Json text = Json::string("s");
    // A value that is not an object gives a null pointer and stays as it was; it is not turned
    // into an object.
    EXPECT_EQ(core::json_entry_or_insert(text, "a", Json::null()), nullptr);
    EXPECT_EQ(*text.as_string(), "s");
}

TEST(JsonValue, typed_reads_treat_other_kinds_as_absent) {
    Json doc = *json_parse(R"({"s":"x","n":3,"b":true,"o":{"k":1}})");
    EXPECT_EQ(doc.get("missing"), nullptr);
    EXPECT_EQ(doc.get("s")->as_number_text(), std::nullopt);
    EXPECT_EQ(doc.get("n")->as_string(), nullptr);
    EXPECT_EQ(doc.get("s")->as_bool(), std::nullopt);
    EXPECT_EQ(doc.get("b")->as_bool(), true);
    // Asking a string for a member gives null, just as a missing key does, so a wrong kind needs
    // no check of its own before get.
    EXPECT_EQ(doc.get("s")->get("k"), nullptr);
    EXPECT_EQ(*doc.get("o")->get("k")->as_number_text(), "1");

    Json copy = doc;
    // Changes a nested object in the copy, which would show in doc if the two still shared that
    // part.
    copy.get("o")->set("k", Json::number(std::int64_t{2}));
    EXPECT_EQ(*doc.get("o")->get("k")->as_number_text(), "1");  // copies own their trees
    EXPECT_EQ(core::json_to_compact_text(Json::number(0.1)), "0.1");
    // JSON has no way to write a NaN, so the number becomes 0 and the output stays valid.
    EXPECT_EQ(core::json_to_compact_text(Json::number(std::nan(""))), "0");
}

TEST(JsonParse, out_of_range_numbers_convert_by_their_size) {
    const std::string four_hundred_zeros(400, '0');
    struct Case {
        std::string text;
        double value;
    };
    // The sign of the exponent does not settle the direction. A 1 with 400 zeros and e-10 is
    // 1e390, above the double range, while 400 zeros after the point and then 1e+10 is about
    // 1e-391, below it. The last two exponents are too long for a 64-bit integer themselves.
    const Case cases[] = {
        {"1e999", HUGE_VAL},
        {"-1e999", -HUGE_VAL},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"1" + four_hundred_zeros + "e-10", HUGE_VAL},  // large although its exponent is negative
        {"-1" + four_hundred_zeros + ".5e-20", -HUGE_VAL},
        {"0." + four_hundred_zeros + "1e+10", 0.0},  // small although its exponent is positive
        {"0.000001e99999999999999999999999", HUGE_VAL},
        {"1e-99999999999999999999999", 0.0},
    };
    for (const Case& c : cases) {
        auto value = json_parse(c.text);
        ASSERT_TRUE(value) << c.text;
        std::optional<double> number = value->as_double();
        ASSERT_TRUE(number) << c.text;
        EXPECT_EQ(*number, c.value) << c.text;
        EXPECT_EQ(std::signbit(*number), std::signbit(c.value)) << c.text;
    }
}

TEST(JsonParse, long_and_short_number_texts_stay_exact) {
    // Texts on both sides of the length kept inside a value.
    for (std::size_t digits : {1u, 37u, 38u, 39u, 200u}) {
        std::string text = "-" + std::string(digits, '7') + ".25e-3";
        auto value = json_parse("[" + text + "]");
        ASSERT_TRUE(value) << digits;
        Json copy = *value;
        // Copies first and then moves, so the text has to pass through both while value keeps its
        // own for the comparison below.
        Json moved = std::move(copy);
        EXPECT_EQ(*(*moved.as_array())[0].as_number_text(), text);
        EXPECT_TRUE(core::json_equals(moved, *value));
        EXPECT_FALSE(core::json_equals(moved, *json_parse("[" + text + "0]")));
    }
}

TEST(JsonParse, number_texts_of_every_stored_length_read_write_and_copy_exactly) {
    // 14 characters stand in place; 15 to 28 are kept as codes; 29 lie in the arena.
    for (std::string text : {"-123.456789012", "-123.4567890123", "1.2345678901234567", "-1.5E+300000000",
                             "9.87654321e-300", "12345678901234567890", "12345678901234567890123456.7",
                             "-1234567890123456789012345.67"}) {
        // Each text appears once as a list item and once as a member value, so both places are
        // checked for every length.
        const std::string doc_text = "[" + text + ",{\"k\":" + text + "}]";
        auto doc = json_parse(doc_text);
        ASSERT_TRUE(doc) << text;
        const Json& read = *doc;  // read as it was parsed: a change would copy the list
        const Json& element = (*read.as_array())[0];
        const Json& member = *(*read.as_array())[1].get("k");
        EXPECT_EQ(*element.as_number_text(), text);
        EXPECT_EQ(*member.as_number_text(), text);
        // Two calls must return the same address: a view handed out earlier stays usable after the
        // text is asked for again.
        EXPECT_EQ(element.as_number_text()->data(), element.as_number_text()->data()) << "the view stays put";
        EXPECT_EQ(json_parse(text)->as_number_text(), text);
        EXPECT_EQ(core::json_to_compact_text(*doc), doc_text);
        EXPECT_EQ(element.as_double(), std::strtod(text.c_str(), nullptr)) << text;
        // No text here is an integer that fits: the twenty-digit one exceeds the 64-bit range and
        // the others have a fraction or an exponent.
        EXPECT_EQ(element.as_int(), std::nullopt) << text;
        // The same tree made from calls instead of text must equal the parsed one, however each of
        // them stores its numbers.
        Json built = Json::array({Json::number_text(text), Json::object({{"k", Json::number_text(text)}})});
        EXPECT_TRUE(core::json_equals(*doc, built)) << text;
        EXPECT_FALSE(core::json_equals(element, Json::number_text(text + "1"))) << text;

        // Copies and views outlive the document they came from.
        Json copied_element = element;
        Json shared = *doc;
        // Reads through as_const so that the list is not copied for a change; the view therefore
        // points into what shared holds together with doc. It is used before the push below, which
        // replaces that list with copies.
        std::string_view shared_view = *(*std::as_const(shared).as_array())[0].as_number_text();
        // Destroys the parsed document while the copied element, the copied tree and the view are
        // still to be read.
        doc.reset();
        EXPECT_EQ(*copied_element.as_number_text(), text);
        EXPECT_EQ(shared_view, text);
        shared.push(Json::null());  // the changed list holds copies of its items
        EXPECT_EQ(*(*shared.as_array())[0].as_number_text(), text);
        EXPECT_EQ(*(*shared.as_array())[1].get("k")->as_number_text(), text);
    }
}

TEST(JsonParse, long_number_texts_belong_to_their_own_document) {
    // Every number is 20 characters long: "-0.", sixteen equal digits and a final digit that
    // cycles from 0 to 9. A text from another document would show by its digit, and one from a
    // wrong place in the list mostly by its ending.
    auto numbers = [](char digit) {
        std::string text = "[";
        for (int i = 0; i < 2000; ++i) text += std::string(i ? "," : "") + "-0." + std::string(16, digit) + std::to_string(i % 10);
        return text + "]";
    };
    auto expected = [](char digit, int i) { return "-0." + std::string(16, digit) + std::to_string(i % 10); };
    // Each document may take the memory of the one before: its texts are its own.
    for (char digit : {'1', '2', '3', '4', '5', '6', '7', '8'}) {
        auto doc = json_parse(numbers(digit));
        ASSERT_TRUE(doc);
        // Takes the read-only list once, before the threads start, so that they share it without
        // any of them asking for a changeable one.
        const core::JsonArray& items = *std::as_const(*doc).as_array();
        std::vector<std::thread> readers;
        // Each thread counts in a slot of its own, so the increments need no lock, and the totals
        // are read only after all threads have been joined.
        std::vector<int> wrong(4, 0);
        for (int r = 0; r < 4; ++r)
            readers.emplace_back([&, r] {
                for (int i = 0; i < 2000; ++i)
                    if (*items[static_cast<std::size_t>(i)].as_number_text() != expected(digit, i)) ++wrong[static_cast<std::size_t>(r)];
            });
        for (std::thread& reader : readers) reader.join();
        EXPECT_EQ(wrong, std::vector<int>(4, 0)) << digit;
    }
}

TEST(JsonValue, trees_deeper_than_the_reader_allows_write_copy_compare_and_free) {
    // Built through the building calls, which have no depth limit.
    constexpr int kDepth = 300'000;
    // Even steps add an object whose member "k" holds a list, odd steps a list inside that list.
    // Two steps thus write {"k":[[ and close with ]]}, which is the unit the expected text repeats
    // kDepth / 2 times; kDepth has to stay even for that.
    auto build = [](std::string_view leaf) {
        Json root = Json::array();
        Json* inner = &root;
        for (int i = 0; i < kDepth; ++i) {
            if (i % 2) {
                inner->push(Json::array());
                // inner points into its parent's storage. That holds because each list receives a
                // single item, so no parent grows after the pointer is taken.
                inner = &inner->as_array()->back();
            } else {
                inner->push(Json::object());
                inner = &inner->as_array()->back();
                inner->set("k", Json::array());
                inner = inner->get("k");
            }
        }
        inner->push(Json::string(std::string(leaf)));
        return root;
    };
    Json tree = build("leaf");
    std::string expected = "[";
    for (int i = 0; i < kDepth / 2; ++i) expected += "{\"k\":[[";
    expected += "\"leaf\"";
    for (int i = 0; i < kDepth / 2; ++i) expected += "]]}";
    expected += "]";
    std::string text = core::json_to_compact_text(tree);
    EXPECT_EQ(text, expected);

    Json copy = tree;
    EXPECT_TRUE(core::json_equals(copy, tree));
    // The trees differ only in the string at the very bottom, so a comparison that gave up at some
    // depth would be caught here.
    EXPECT_FALSE(core::json_equals(build("leaf!"), tree));
    EXPECT_EQ(core::json_to_compact_text(copy), expected);
    // (The indented form shares the walk; at this depth its indentation alone
    // would take hundreds of gigabytes.)
    // Dropping the trees at the end of the test frees them without recursion.
}

TEST(JsonWrite, results_hold_no_spare_capacity) {
    Json big = Json::array();
    for (int i = 0; i < 10'000; ++i) big.push(Json::string("item " + std::to_string(i)));
    // Both forms are measured on a result of well over 100,000 characters, where leftovers from
    // growing by doubling would far exceed the 64 bytes allowed.
    for (const std::string& text : {core::json_to_text(big), core::json_to_compact_text(big)})
        EXPECT_LE(text.capacity(), text.size() + 64);
    EXPECT_LT(core::json_to_compact_text(Json::number(std::int64_t{1})).capacity(), 64u);
    // A single string of 16 MiB. Nothing in it needs an escape, so the output is longer by just
    // the two quotes.
    std::string huge(1u << 24, 'x');
    std::string quoted = core::json_to_compact_text(Json::string(huge));
    EXPECT_EQ(quoted.size(), huge.size() + 2);
    EXPECT_LE(quoted.capacity(), quoted.size() + 64);
}

TEST(JsonValue, parsed_trees_stay_whole_through_copies_changes_and_parts_taken_out) {
    const std::string text =
        R"({"name":"a name longer than fourteen","list":[1,2.50000000000000001,{"deep":["long text in an array"]}],)"
        R"("map":{"x":"short","y":"another long string here"}})";
    std::optional<Json> doc = json_parse(text);
    ASSERT_TRUE(doc);

    // The copy may share storage with doc, so each change below must separate the part it touches
    // first; doc is written out afterwards to prove it.
    Json copy = *doc;
    copy.get("list")->push(Json::string("added"));
    copy.get("map")->set("x", Json::number(std::int64_t{7}));
    // Removes the leading 1 after "added" was pushed, so the list ends as the long number, the
    // object and "added".
    copy.get("list")->as_array()->erase(copy.get("list")->as_array()->begin());
    EXPECT_EQ(core::json_to_compact_text(*doc), text) << "the parsed tree is unchanged";
    EXPECT_EQ(core::json_to_compact_text(copy),
              R"({"name":"a name longer than fourteen","list":[2.50000000000000001,{"deep":["long text in an array"]},)"
              R"("added"],"map":{"x":7,"y":"another long string here"}})");

    // Parts moved or copied out outlive the document they were read from.
    Json list = std::move(*doc->get("list"));
    Json map = *doc->get("map");
    // Copies the member list before the erase below, which is why it still has three members
    // afterwards. Only members 0 and 2 are read, since member 1 was moved from.
    core::JsonObject members = *std::as_const(*doc).as_object();
    EXPECT_EQ(doc->as_object()->erase_if([](const core::JsonMember& m) { return m.key == "map"; }), 1u);
    doc.reset();
    EXPECT_EQ(core::json_to_compact_text(list), R"([1,2.50000000000000001,{"deep":["long text in an array"]}])");
    EXPECT_EQ(*map.get("y")->as_string(), "another long string here");
    EXPECT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0].key, "name");
    EXPECT_EQ(*members[0].value.as_string(), "a name longer than fourteen");
    EXPECT_EQ(core::json_to_compact_text(members[2].value), R"({"x":"short","y":"another long string here"})");
    // Drops the changed copy as well, so the list taken out has to stand without either tree it
    // was related to.
    copy = Json();
    EXPECT_EQ(*(*list.as_array())[2].get("deep")->as_array()->front().as_string(), "long text in an array");
}

TEST(Json, a_reader_whose_first_key_wins_keeps_the_first_value_in_its_place) {
    // The later "a" is dropped although it is of another kind, and the first value keeps its
    // nested list and its place before "b".
    auto first = core::json_parse_first_keys("{\"a\":{\"x\":[1]},\"b\":2,\"a\":\"later\"}");
    ASSERT_TRUE(first);
    EXPECT_EQ(core::json_to_compact_text(*first), "{\"a\":{\"x\":[1]},\"b\":2}");
    // Past the scanning size, where keys are found through an index.
    std::string many = "{";
    for (int i = 0; i < 40; ++i) many += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    many += "\"k7\":99}";
    auto big = core::json_parse_first_keys(many);
    ASSERT_TRUE(big);
    EXPECT_EQ(*big->get("k7")->as_number_text(), "7");
    // The same text through the usual reader gives 99, so the two differ only in which of the
    // repeated values wins.
    EXPECT_EQ(*core::json_parse(many)->get("k7")->as_number_text(), "99");
}
