// The flow step languages: paths and their look-ups, Take and Expect
// lines, placeholders, checking an answer and taking its values.
#include "space/checks/language.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "plat/paths.h"

namespace {

using checks::Expectation;
using checks::Take;

// Parses a row's document. ASSERT needs a function that returns nothing, so a document that does
// not parse is marked as a failure with EXPECT and the caller goes on with a default Json.
core::Json doc(std::string_view text) {
    auto value = core::json_parse(text);
    EXPECT_TRUE(value) << text;
    return value ? *value : core::Json();
}

TEST(FlowLanguage, paths_parse_into_segments) {
    struct Case {
        std::string text;
        std::optional<checks::JsonPath> path;
    };
    // A segment is kept as text whether it came from a name or an index, so [0] gives "0" and the
    // look-up decides what it means. Spaces inside brackets and a matching pair of quotes are
    // dropped; quotes that do not match stay in the segment. "$" alone is an empty path, the whole
    // document, and not the nullopt of a text that does not parse.
    const std::vector<Case> cases = {
        {"$", checks::JsonPath{}},
        {"$.data.items[0].id", checks::JsonPath{"data", "items", "0", "id"}},
        {"$[ 0 ]['a b'][\"a.b\"][]", checks::JsonPath{"0", "a b", "a.b", ""}},
        {"$['x\"]", checks::JsonPath{"'x\""}},
        {"", std::nullopt},
        {"data", std::nullopt},
        {"$.", std::nullopt},
        {"$..a", std::nullopt},
        {"$.[0]", std::nullopt},
        {"$[0", std::nullopt},
        {"$a", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(checks::parse_json_path(c.text), c.path) << c.text;
}

TEST(FlowLanguage, lookups_find_values_or_nothing) {
    struct Case {
        const char* document;
        const char* path;
        std::optional<std::string> found;  // as value_text
    };
    // In an array the segment must read as an index within range: "+1" finds 20, while -1 and 2,
    // one past the end, find nothing. A quoted '1' works as an index too. The number 10.0 keeps
    // its written form. A path that does not parse, like "a", finds nothing and raises no error.
    const std::vector<Case> cases = {
        {"[10,20]", "$", "[10,20]"},
        {"[10,20]", "$.a", std::nullopt},
        {"[10,20]", "$[1]", "20"},
        {"[10,20]", "$[+1]", "20"},
        {"[10,20]", "$[-1]", std::nullopt},
        {"[10,20]", "$[2]", std::nullopt},
        {"{\"a\":\"x\"}", "$.a.b", std::nullopt},
        {"{\"a\":\"x\"}", "$.a", "x"},
        {"{\"items\":[\"p\",\"q\"]}", "$.items['1']", "q"},
        {"{\"price\":10.0,\"ok\":true,\"n\":null}", "$.price", "10.0"},
        {"{\"price\":10.0,\"ok\":true,\"n\":null}", "$.ok", "true"},
        {"{\"price\":10.0,\"ok\":true,\"n\":null}", "$.n", "null"},
        {"{\"tags\":[\"a\"]}", "$.tags", "[\"a\"]"},
        {"{\"a\":1}", "a", std::nullopt},
    };
    for (const Case& c : cases) {
        // Must outlive found, which points into it; a temporary document would be gone before
        // value_text reads it.
        const core::Json d = doc(c.document);
        const core::Json* found = checks::json_path_lookup(d, c.path);
        // The optional keeps a null value apart from no value: "$.n" finds one whose text is
        // "null", while a null pointer becomes nullopt.
        EXPECT_EQ(found ? std::optional(checks::value_text(*found)) : std::nullopt, c.found) << c.document << " " << c.path;
    }
}

TEST(FlowLanguage, take_lines_parse_or_name_their_line) {
    struct Case {
        std::string text;
        std::vector<Take> takes;
        std::string error{};
    };
    const std::vector<Case> cases = {
        {"id = $.data.id\ntoken = header: Authorization\r\ncode = status\nx = header Set-Cookie",
         {{"id", Take::Kind::path, "$.data.id"}, {"token", Take::Kind::header, "Authorization"},
          {"code", Take::Kind::status, ""}, {"x", Take::Kind::header, "Set-Cookie"}}},
        {"my-id = $.id", {}, "Take, line 1: a name is letters, digits and _"},
        {"\n# note\nmy-id = $.id", {}, "Take, line 3: a name is letters, digits and _"},
        {"id $.id", {}, "Take, line 1: write it as name = $.path"},
        {"id =", {}, "Take, line 1: take from $.path, header Name or status"},
        {"id = body", {}, "Take, line 1: take from $.path, header Name or status"},
        {"id = $..x", {}, "Take, line 1: \"$..x\" is not a path like $.data.id"},
        {" = $.id", {}, "Take, line 1: a name is letters, digits and _"},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto takes = checks::parse_take_lines(c.text);
        if (c.error.empty()) {
            ASSERT_TRUE(takes) << takes.error();
            EXPECT_EQ(*takes, c.takes);
        } else {
            ASSERT_FALSE(takes);
            EXPECT_EQ(takes.error(), c.error);
        }
    }
}

TEST(FlowLanguage, expect_lines_parse_or_name_their_line) {
    using K = Expectation::Kind;
    const std::string grammar = "Expect, line 1: write status 201, $.path exists, $.path == value or body contains text";
    struct Case {
        std::string text;
        std::vector<Expectation> expects;
        std::string error{};
    };
    // The number in second place is the status, or the first digit of a class: "2xx" gives 2. The
    // first operator splits the line, so "$.a != b == c" compares with "b == c". Quotes around a
    // value are dropped. An error about a path quotes the whole line, not just the path.
    const std::vector<Case> cases = {
        {"status 201", {{K::status, 201}}},
        {"status 2xx", {{K::status_class, 2}}},
        {"status +404", {{K::status, 404}}},
        {"$.id exists", {{K::exists, 0, "$.id"}}},
        {"$.name == \"Ann\"", {{K::equals, 0, "$.name", "Ann"}}},
        {"$.a != 1", {{K::differs, 0, "$.a", "1"}}},
        {"$.a != b == c", {{K::differs, 0, "$.a", "b == c"}}},
        {"body contains 'hello world'", {{K::body_contains, 0, "", "hello world"}}},
        {"status 2XX", {}, "Expect, line 1: \"2XX\" is not a status"},
        {"status 70000", {}, "Expect, line 1: \"70000\" is not a status"},
        {"status", {}, grammar},
        {"body contains", {}, grammar},
        {"$.a", {}, grammar},
        {"$..a == 1", {}, "Expect, line 1: \"$..a == 1\" is not a path like $.data.id"},
        {"$x exists", {}, "Expect, line 1: \"$x exists\" is not a path like $.data.id"},
        {"ok", {}, grammar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto expects = checks::parse_expect_lines(c.text);
        if (c.error.empty()) {
            ASSERT_TRUE(expects) << expects.error();
            EXPECT_EQ(*expects, c.expects);
        } else {
            ASSERT_FALSE(expects);
            EXPECT_EQ(expects.error(), c.error);
        }
    }
}

TEST(FlowLanguage, answers_meet_their_expectations_or_say_why) {
    struct Case {
        std::string expect;
        std::uint16_t status;
        std::string reason, body;
        std::string error{};  // empty: passes
    };
    // Without a status line a status of 400 or more fails, even if the other lines hold; 399
    // passes, and "status 404" lets a 404 pass. Numbers keep their written form, so 10.0 is not
    // 10. A null value exists. "!=" is met by a value that is not there, which is why "$.a != 1"
    // passes on a body that is not JSON.
    const std::vector<Case> cases = {
        {"", 404, "Not Found", "", "Got 404 Not Found."},
        {"status 404", 404, "Not Found", ""},
        {"", 399, "", ""},
        {"", 400, "Bad Request", "", "Got 400 Bad Request."},
        {"$.id exists", 400, "Bad Request", "{\"id\":1}", "Got 400 Bad Request."},
        {"status 2xx", 204, "No Content", ""},
        {"status 2xx", 500, "Oops", "", "Expected 2xx, got 500 Oops."},
        {"status 201", 200, "OK", "", "Expected 201, got 200 OK."},
        {"$.price == 10", 200, "OK", "{\"price\":10}"},
        {"$.price == 10", 200, "OK", "{\"price\":10.0}", "$.price is 10.0, expected 10."},
        {"$.ok == true", 200, "OK", "{\"ok\":true}"},
        {"$.tags == [\"a\"]", 200, "OK", "{\"tags\":[\"a\"]}"},
        {"$.name == \"Ann\"", 200, "OK", "{\"name\":\"Ann\"}"},
        {"$.a != 1", 200, "OK", "not json"},
        {"$.a != 1", 200, "OK", "{\"a\":1}", "$.a is 1, expected anything else."},
        {"$.a exists", 200, "OK", "{\"a\":null}"},
        {"$.a exists", 200, "OK", "{}", "$.a is missing from the body."},
        {"$.a == 1", 200, "OK", "[1]", "$.a is missing from the body."},
        {"body contains Hello", 200, "OK", "hello", "The body doesn't contain \"Hello\"."},
        {"status 200\n$.id exists", 200, "OK", "{}", "$.id is missing from the body."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect + " / " + c.body);
        auto expects = checks::parse_expect_lines(c.expect);
        ASSERT_TRUE(expects) << expects.error();
        checks::Response response{c.status, c.reason, {}, c.body};
        auto body = core::json_parse(c.body);
        // A body that is not JSON goes in as a null pointer, so lines about the status or the raw
        // text can still be checked. The pointer leads into body, which must live through the
        // call.
        auto checked = checks::check_expectations(*expects, response, body ? &*body : nullptr);
        if (c.error.empty()) EXPECT_TRUE(checked) << checked.error();
        else {
            ASSERT_FALSE(checked);
            EXPECT_EQ(checked.error(), c.error);
        }
    }
}

TEST(FlowLanguage, takes_copy_values_or_name_the_missing_one) {
    struct Case {
        std::string take, body;
        std::vector<checks::Header> took;
        std::string error{};
    };
    // Header names match with case ignored: the line asks for Authorization and the response has
    // authorization. A status is taken as text, "201". A body that is not JSON gives the same
    // error as one that lacks the value.
    const std::vector<Case> cases = {
        {"id = $.data.id", "{\"data\":{\"id\":7}}", {{"id", "7"}}},
        {"id = $.data.id", "{\"data\":{}}", {}, "Can't take id: $.data.id is missing."},
        {"token = header: Authorization\ncode = status", "", {{"token", "Bearer x"}, {"code", "201"}}},
        {"c = header X-Missing", "", {}, "Can't take c: the X-Missing header is missing."},
        {"id = $.id", "not json", {}, "Can't take id: $.id is missing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.take);
        auto takes = checks::parse_take_lines(c.take);
        ASSERT_TRUE(takes) << takes.error();
        checks::Response response{201, "Created", {{"authorization", "Bearer x"}}, c.body};
        auto body = core::json_parse(c.body);
        auto took = checks::eval_takes(*takes, response, body ? &*body : nullptr);
        if (c.error.empty()) {
            ASSERT_TRUE(took) << took.error();
            EXPECT_EQ(*took, c.took);
        } else {
            ASSERT_FALSE(took);
            EXPECT_EQ(took.error(), c.error);
        }
    }
}

TEST(FlowLanguage, placeholders_fill_from_variables_and_the_env_file) {
    const auto dir = std::filesystem::path(testing::TempDir()) / "flow-language-env";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The temporary stream is destroyed at the end of this statement, which writes and closes the
    // file before a row reads it. The quotes around k-1 are not part of the value.
    std::ofstream(dir / ".env.local", std::ios::binary) << "API_KEY=\"k-1\"\nTESSALOO_LANG_BOTH=file\n";
    // Set here and in the file with different values, so a row can tell that the file wins.
    plat::set_env("TESSALOO_LANG_BOTH", "process");
    plat::set_env("TESSALOO_LANG_PROCESS", "p");
    // The value of loop looks like a placeholder itself and must come out unchanged: filled text
    // is not scanned again.
    const checks::Variables variables = {{"id", "42"}, {"loop", "{{id}}"}};
    struct Case {
        std::string text;
        std::string out;
        std::string error{};
        std::vector<std::string> from_process{};
    };
    const std::vector<Case> cases = {
        {"/items/{{id}}", "/items/42"},
        {"{{ id }}-{{id}}", "42-42"},
        {"a {{b", "a {{b"},
        {"{{loop}}", "{{id}}"},
        {"{{nope}}", "", "{{nope}} has no value: no step before takes it."},
        {"key={{env.API_KEY}}", "key=k-1"},
        {"{{env.TESSALOO_LANG_BOTH}}", "file"},
        {"{{ env.TESSALOO_LANG_PROCESS }}", "p", "", {"env.TESSALOO_LANG_PROCESS"}},
        {"{{env.TESSALOO_LANG_NONE}}", "", "{{env.TESSALOO_LANG_NONE}} has no value: TESSALOO_LANG_NONE is not in .env."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // New for each row, because substitute_vars notes in it the names it took from the
        // process; those of one row would show up in the next.
        checks::EnvSource env{dir.string(), ".env.local"};
        auto out = checks::substitute_vars(c.text, variables, env);
        if (c.error.empty()) {
            ASSERT_TRUE(out) << out.error();
            EXPECT_EQ(*out, c.out);
        } else {
            ASSERT_FALSE(out);
            EXPECT_EQ(out.error(), c.error);
        }
        EXPECT_EQ(env.from_process, c.from_process);
    }
    // The last field turns off the fall back to the process environment. The variable is still set
    // there, yet the error is the one for a name found in neither place.
    checks::EnvSource file_only{dir.string(), ".env.local", false};
    auto refused = checks::substitute_vars("{{env.TESSALOO_LANG_PROCESS}}", variables, file_only);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "{{env.TESSALOO_LANG_PROCESS}} has no value: TESSALOO_LANG_PROCESS is not in .env.");
    // The environment belongs to the whole test process, so values left here would reach tests
    // that run later.
    plat::set_env("TESSALOO_LANG_BOTH", std::nullopt);
    plat::set_env("TESSALOO_LANG_PROCESS", std::nullopt);
    std::filesystem::remove_all(dir);
}

TEST(FlowLanguage, the_head_of_a_body_is_its_first_six_lines) {
    EXPECT_EQ(checks::body_head("1\n2\r\n3\n4\n5\n6\n7\n8"), "1\n2\n3\n4\n5\n6");
    EXPECT_EQ(checks::body_head("one"), "one");
    EXPECT_EQ(checks::body_head(""), "");
}

}  // namespace
