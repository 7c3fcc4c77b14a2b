/*
 * Checks the PostgreSQL wire format in both directions without a server. Server messages are put
 * together byte by byte, then given to a reader that cuts the stream into messages or to the
 * parsers that take one message body. Client messages are built by the code under test and
 * compared with bytes written out here. Only the reader carries state, from one feed to the next;
 * a parser sees its whole body at once.
 */
#include "space/db/helper/message.h"

#include <gtest/gtest.h>

namespace {

namespace pg = dbhelper::pg;

// Most significant byte first, so be32(8) is 0, 0, 0, 8. The braces build the string from four
// chars, so zero bytes are kept.
std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
// The length counts its own four bytes and the body but not the type: message('Z', "I") is 'Z', 0,
// 0, 0, 5, 'I'.
std::string message(char type, const std::string& body) { return type + be32(static_cast<std::uint32_t>(body.size() + 4)) + body; }

TEST(ServerMessages, reader_takes_any_pieces_and_refuses_bad_lengths) {
    const std::string stream = message('Z', "I") + message('C', std::string("SELECT 1\0", 9)) + message('n', "");
    // The stream is 6 + 14 + 5 = 25 bytes, so the pieces run from single bytes, which split every
    // length field, to the whole stream at once.
    for (std::size_t piece = 1; piece <= stream.size(); ++piece) {
        pg::MessageReader reader;
        std::string types;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            reader.feed(std::string_view(stream).substr(at, piece));
            while (auto next = reader.next()) {
                // The two levels differ: an empty outer result means the stream is lost, an empty
                // inner one that more bytes are needed.
                if (!*next) break;
                types.push_back((*next)->type);
            }
        }
        EXPECT_EQ(types, "ZCn") << piece;
    }
    // 0 and 3 are less than the four bytes a length takes itself, and 0x7fffffff is far too long.
    // Each must be refused from the five header bytes alone.
    for (std::uint32_t length : {0u, 3u, 0x7fffffffu}) {
        pg::MessageReader reader;
        reader.feed("D" + be32(length));
        EXPECT_FALSE(reader.next().has_value()) << length;
        reader.feed(message('Z', "I"));
        EXPECT_FALSE(reader.next().has_value()) << "a lost stream stays lost";
    }
}

TEST(ServerMessages, error_fields_as_the_server_gave_them) {
    static const char raw[] =
        "SERROR\0VERROR\0C42P01\0Mrelation \"x\" does not exist\0P15\0Dsome detail\0Hcheck it\0Fparse_relation.c\0";
    // sizeof counts the zero byte the compiler adds to the literal; the parser needs it as the end
    // of the list.
    const std::string body(raw, sizeof raw);  // the last field's end, then the list's
    const auto notice = pg::parse_notice(body);
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->severity, "ERROR");
    EXPECT_EQ(notice->code, "42P01");
    EXPECT_EQ(notice->message, "relation \"x\" does not exist");
    EXPECT_EQ(notice->position, 15u);
    EXPECT_EQ(notice->detail, "some detail");
    EXPECT_EQ(notice->hint, "check it");
    EXPECT_FALSE(pg::parse_notice(std::string("SERROR", 6)).has_value()) << "a field without its end";
    EXPECT_FALSE(pg::parse_notice(std::string("SERROR\0\0x", 9)).has_value()) << "bytes after the end";
}

TEST(ServerMessages, rows_and_their_descriptions) {
    // Three cells: two bytes "ab", a length of -1 for NULL, and a length of 0 for an empty string.
    // NULL and empty must stay apart.
    const std::string row = std::string("\0\3", 2) + be32(2) + "ab" + be32(0xffffffffu) + be32(0);
    const auto cells = pg::parse_data_row(row);
    ASSERT_TRUE(cells.has_value());
    ASSERT_EQ(cells->size(), 3u);
    EXPECT_EQ((*cells)[0], "ab");
    EXPECT_EQ((*cells)[1], std::nullopt);
    EXPECT_EQ((*cells)[2], "");
    EXPECT_FALSE(pg::parse_data_row(std::string("\0\1", 2) + be32(5) + "ab").has_value()) << "a cell past the end";
    EXPECT_FALSE(pg::parse_data_row(std::string("\0\1", 2) + be32(0xfffffffeu)).has_value()) << "a negative length";
    EXPECT_FALSE(pg::parse_data_row(std::string("\xff\xff", 2)).has_value());

    // One column: its name up to a zero byte, then table, column number, type, size, modifier and
    // format. The explicit lengths keep zero bytes that a plain literal would stop at.
    const std::string description = std::string("\0\1id\0", 5) + be32(1) + std::string("\0\1", 2) + be32(23) +
                                    std::string("\0\4", 2) + be32(0xffffffffu) + std::string("\0\0", 2);
    const auto fields = pg::parse_row_description(description);
    ASSERT_TRUE(fields.has_value());
    ASSERT_EQ(fields->size(), 1u);
    EXPECT_EQ((*fields)[0].name, "id");
    EXPECT_EQ((*fields)[0].type, 23u);
    EXPECT_FALSE(pg::parse_row_description(description.substr(0, description.size() - 1)).has_value());

    const std::string parameters = std::string("\0\2", 2) + be32(1184) + be32(23);
    EXPECT_EQ(pg::parse_parameter_description(parameters), (std::vector<std::uint32_t>{1184, 23}));
    EXPECT_FALSE(pg::parse_parameter_description(parameters.substr(0, parameters.size() - 1)).has_value());
    EXPECT_FALSE(pg::parse_parameter_description(parameters + "x").has_value()) << "bytes after the last type";
    EXPECT_FALSE(pg::parse_parameter_description(std::string("\xff\xff", 2)).has_value());
}

TEST(ServerMessages, command_tags_give_their_counts) {
    // The count is the last number of the tag, so "INSERT 0 3" gives 3 and not 0; a tag without a
    // number gives 0.
    const std::vector<std::pair<const char*, std::uint64_t>> cases = {
        {"INSERT 0 3", 3}, {"UPDATE 12", 12}, {"DELETE 0", 0}, {"SELECT 1000", 1000}, {"BEGIN", 0}, {"CREATE TABLE", 0}};
    for (const auto& [tag, count] : cases) EXPECT_EQ(pg::tag_count(tag), count) << tag;
}

TEST(ClientMessages, layout_of_the_ones_sent_before_a_login) {
    EXPECT_EQ(pg::ssl_request(), be32(8) + be32(80877103));
    // The length is 4 for itself plus three fields of 4, and a key of -1 goes out as four 0xff
    // bytes.
    EXPECT_EQ(pg::cancel_request(0x01020304, -1), be32(16) + be32(80877102) + be32(0x01020304) + be32(0xffffffffu));
    const std::string start = pg::startup("u", "d");
    EXPECT_EQ(start.substr(0, 8), be32(static_cast<std::uint32_t>(start.size())) + be32(196608));
    EXPECT_NE(start.find(std::string("user\0u\0database\0d\0", 18)), std::string::npos);
    EXPECT_EQ(start.back(), '\0');
    // Nothing that would outrank the database's and the role's own settings.
    for (const auto& [name, value] : pg::session_text_forms) EXPECT_EQ(start.find(name), std::string::npos) << name;
    // The length is 21, without the 'B'. The six bytes are an empty portal name, an empty
    // statement name, no parameter formats and a count of two values; NULL is a length of -1 with
    // no bytes after it.
    EXPECT_EQ(pg::bind({std::string("x"), std::nullopt}),
              'B' + be32(4 + 1 + 1 + 2 + 2 + 4 + 1 + 4 + 2) + std::string("\0\0\0\0\0\2", 6) + be32(1) + "x" +
                  be32(0xffffffffu) + std::string("\0\0", 2));
}

}  // namespace
