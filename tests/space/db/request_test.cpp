/*
 * Pins the wire form of database requests byte by byte and checks that the decoder accepts exactly
 * that form. A message is a tag byte, a four-byte id and the fields of the request, with numbers
 * low byte first and strings and lists led by a four-byte count. The golden table runs in both
 * directions, and the later tests damage encoded requests to see them refused.
 */
#include "space/db/request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes int so that values above 127 need no cast at the call, and builds byte by byte so that
// zeros stay inside the string instead of ending it.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

struct GoldenCase {
    const char* name;
    db::Request request;
    std::uint32_t id;
    std::string expected;
};

TEST(RequestEncoding, golden_bytes) {
    // Numbers are chosen to show width and byte order: 300000 is 0x000493e0 and so reads e0 93 04
    // 00. In the fetch case 400 fills eight bytes (0x90 1, then six zeros) while 200 fills four.
    // Cancel and close carry id 0, which must decode like another id.
    const std::vector<GoldenCase> cases = {
        {"open", db::OpenRequest{"ab"}, 1, bytes({1, 1, 0, 0, 0, 2, 0, 0, 0, 'a', 'b'})},
        {"cancel", db::CancelQueryRequest{7}, 0, bytes({6, 0, 0, 0, 0, 7, 0, 0, 0})},
        {"read schema", db::ReadSchemaRequest{0x01020304}, 0x0a0b0c0d,
         bytes({2, 0x0d, 0x0c, 0x0b, 0x0a, 4, 3, 2, 1})},
        {"close", db::CloseRequest{5}, 0, bytes({9, 0, 0, 0, 0, 5, 0, 0, 0})},
        {"run script", db::RunScriptRequest{3, ""}, 2, bytes({8, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0})},
        {"run sql", db::RunSqlRequest{1, "x", true, 300000, 1000}, 9,
         bytes({5, 9, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'x', 1, 0xe0, 0x93, 0x04, 0, 0xe8, 0x03, 0, 0})},
        {"fetch rows, no shown columns",
         db::FetchRowsRequest{2, {"s", "t"}, {}, {{"c", db::order_descending}}, {}, 400, 200, true}, 4,
         bytes({3, 4, 0, 0, 0, 2, 0, 0, 0,                  // tag, id, handle
                1, 0, 0, 0, 's', 1, 0, 0, 0, 't',           // table
                0, 0, 0, 0,                                 // no columns
                1, 0, 0, 0, 1, 0, 0, 0, 'c', 1,             // order
                0, 0, 0, 0,                                 // no filters
                0x90, 1, 0, 0, 0, 0, 0, 0, 200, 0, 0, 0, 1})},
        {"filter without value", db::FilteredTableRequest{1, {"", ""}, {{"a", db::filter_is_null, std::nullopt}}}, 3,
         bytes({4, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'a', 9, 0})},
        {"filter with value", db::FilteredTableRequest{1, {"", ""}, {{"a", db::filter_equals, "x"}}}, 3,
         bytes({4, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 1, 1, 0, 0, 0,
                'x'})},
        {"write row",
         db::WriteRowRequest{1, {"p", "t"}, db::row_update, {{"id", "int", "1"}}, {{"n", "text", std::nullopt}}, true},
         6,
         bytes({7, 6, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'p', 1, 0, 0, 0, 't', 1,               // kind update
                1, 0, 0, 0, 2, 0, 0, 0, 'i', 'd', 3, 0, 0, 0, 'i', 'n', 't', 1, 1, 0, 0, 0, '1',  // key
                1, 0, 0, 0, 1, 0, 0, 0, 'n', 4, 0, 0, 0, 't', 'e', 'x', 't', 0,                 // NULL value
                1})},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db::encode_request(c.request, c.id), c.expected);
        const auto decoded = db::decode_request(c.expected);
        // Stops the test here on failure, because the next checks read the decoded value.
        ASSERT_TRUE(decoded.has_value()) << decoded.error();
        EXPECT_EQ(decoded->id, c.id);
        EXPECT_EQ(decoded->request, c.request);
    }
}

TEST(RequestEncoding, filter_ends_with_its_optional_value) {
    const auto tail = [](std::optional<std::string> value) {
        const std::string out =
            db::encode_request(db::FilteredTableRequest{0, {}, {{"c", db::filter_equals, std::move(value)}}}, 1);
        return out;
    };
    // No value is a lone 0 flag. A value is flag 1, a four-byte length and the text, so "x" takes
    // the last six bytes.
    EXPECT_EQ(tail(std::nullopt).back(), '\0');
    EXPECT_EQ(tail("x").substr(tail("x").size() - 6), bytes({1, 1, 0, 0, 0, 'x'}));
}

TEST(RequestDecoding, refuses_what_is_not_one_request) {
    const std::string open = db::encode_request(db::OpenRequest{"postgres://h/d"}, 3);
    std::string bad_flag = db::encode_request(db::RunSqlRequest{1, "s", false, 1, 2}, 1);
    // Skips tag and id (5), handle (4), the length of "s" (4) and its one byte, which is offset
    // 14. A flag other than 0 or 1 must be refused.
    bad_flag[5 + 4 + 4 + 1] = 2;  // the write flag
    std::string huge_count = db::encode_request(db::FetchRowsRequest{}, 1);
    // Skips tag and id, the handle and two empty table names of four bytes each. The low byte of
    // the count turns 0 into 255 columns, far more than the remaining bytes can hold.
    huge_count[5 + 4 + 8] = '\xff';  // the column count
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"tag only", bytes({1})},
        {"unknown tag", bytes({10, 0, 0, 0, 0})},
        {"tag zero", bytes({0, 0, 0, 0, 0})},
        {"cut string", open.substr(0, open.size() - 1)},
        {"bytes left over", open + "x"},
        {"flag of 2", bad_flag},
        {"count past the end", huge_count},
    };
    for (const auto& [name, input] : cases) {
        SCOPED_TRACE(name);
        const auto decoded = db::decode_request(input);
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(decoded.error(), "The request was not understood.");
    }
}

TEST(RequestDecoding, every_prefix_of_a_request_fails) {
    const std::string whole = db::encode_request(
        db::WriteRowRequest{4, {"s", "t"}, db::row_insert, {}, {{"a", "text", "v"}, {"b", "int", std::nullopt}}, false},
        12);
    // Proves the full message good first, so a failure below comes from the cut alone. The last
    // byte is a flag, so even losing just that one must be noticed.
    ASSERT_TRUE(db::decode_request(whole).has_value());
    for (std::size_t n = 0; n < whole.size(); ++n) EXPECT_FALSE(db::decode_request(whole.substr(0, n))) << n;
}

}  // namespace
