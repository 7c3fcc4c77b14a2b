/*
 * Pins down the byte format in which answers travel: a frame is a four-byte length and a payload,
 * and a payload is one encoded answer. The frame tests cut a stream at different places and feed
 * it to a FrameReader, which keeps unfinished bytes between calls and stays failed after a bad
 * length. The answer tests encode and decode sample values, then compare some small ones byte by
 * byte. A change to a field's order or width therefore shows up here even when encoder and decoder
 * still agree with each other.
 */
#include "space/db/wire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes ints so that numbers and character literals can stand in one list; each is cut down to one
// byte.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

TEST(Frames, length_comes_first_little_endian) {
    EXPECT_EQ(db::frame("ab").value(), bytes({2, 0, 0, 0, 'a', 'b'}));
    EXPECT_EQ(db::frame("").value(), bytes({0, 0, 0, 0}));
    // 0x0102 is 258, whose two low bytes differ, so a swapped byte order would be seen: 2 comes
    // first, then 1.
    EXPECT_EQ(db::frame(std::string(0x0102, 'x')).value().substr(0, 4), bytes({2, 1, 0, 0}));
}

TEST(Frames, reader_takes_pieces_of_any_size) {
    // The empty payload checks that a frame of length 0 still counts as a frame. The 70000 bytes
    // exceed 65535, so the third length byte is used too.
    const std::vector<std::string> payloads = {"one", "", std::string(70000, 'z'), "last"};
    std::string stream;
    for (const std::string& p : payloads) stream += db::frame(p).value();
    // Pieces of 1 and 3 bytes split the four-byte length itself, 5 bytes cuts at shifting places,
    // and the full size hands over several frames in one feed.
    for (std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(5), std::size_t(4096), stream.size()}) {
        SCOPED_TRACE(piece);
        db::FrameReader reader;
        std::vector<std::string> got;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            reader.feed(std::string_view(stream).substr(at, piece));
            // One feed may complete several frames or none, so next is called until it has nothing
            // to give. It has three outcomes: an error, an empty optional when more bytes are
            // needed, and a payload. An empty payload is a filled optional holding "", so the loop
            // must test the optional and not the string.
            while (true) {
                auto next = reader.next();
                ASSERT_TRUE(next.has_value());
                if (!*next) break;
                got.push_back(std::move(**next));
            }
        }
        EXPECT_EQ(got, payloads);
        EXPECT_EQ(reader.buffered(), 0u);
    }
}

// The last length byte counts units of 2^24, so 4 there means 67108864 bytes, which is still
// allowed; a 1 in the first byte makes it one too many. The refusal comes from the length alone,
// before any payload arrives.
TEST(Frames, refuses_lengths_past_64_mib) {
    db::FrameReader at_limit;
    at_limit.feed(bytes({0, 0, 0, 4}));  // exactly 64 MiB: waits for its bytes
    const auto waiting = at_limit.next();
    ASSERT_TRUE(waiting.has_value());
    EXPECT_FALSE(waiting->has_value());

    db::FrameReader past;
    past.feed(bytes({1, 0, 0, 4}));
    EXPECT_FALSE(past.next().has_value());
    // After a refused length the reader cannot tell where the next frame starts, so even a
    // well-formed frame must not be read.
    past.feed(db::frame("ok").value());
    EXPECT_FALSE(past.next().has_value()) << "the stream stays lost";

    // The sending side keeps the same limit, so it does not produce a frame that the reader would
    // refuse.
    EXPECT_FALSE(db::frame(std::string(db::max_frame_bytes + 1, '\0')).has_value());
}

// Mixes filled and empty optionals and picks row estimates that need a wide signed field: -1 is
// negative, and 12345678901 does not fit in 32 bits.
db::SchemaSnapshot sample_schema() {
    db::SchemaSnapshot schema;
    db::TableInfo orders;
    orders.schema = "public";
    orders.name = "orders";
    orders.columns = {{"id", "integer", "nextval('orders_id_seq'::regclass)", std::nullopt, 1, false},
                      {"state", "mood", std::nullopt, "public.mood", std::nullopt, true}};
    orders.foreign_keys = {{"orders_user_fk", {"user_id"}, "public", "users", {"id"}}};
    orders.row_estimate = -1;
    orders.kind = db::table_kind_partitioned;
    orders.primary_key_name = "orders_key";
    db::TableInfo view;
    view.schema = "s";
    view.name = "v";
    view.row_estimate = 12345678901;
    view.kind = db::table_kind_view;
    schema.tables = {orders, view};
    schema.schemas = {"public", "s"};
    schema.enum_types = {{"public", "mood", {"sad", "ok"}}};
    return schema;
}

TEST(Answers, each_kind_comes_back_as_it_went) {
    // The samples cover each optional both set and unset in places, default bodies with empty
    // lists, and 0xffffffff as the largest request id that four bytes hold.
    const std::vector<db::Answer> answers = {
        {1, db::ErrorBody{"relation \"x\" does not exist", "42P01", std::nullopt, "Check it.", 15, false}},
        {2, db::ErrorBody{"canceling statement due to user request", "57014", "d", std::nullopt, std::nullopt, true}},
        {3, db::RowsBody{{{"a", "integer"}, {"b", "text"}},
                         {{"1", std::nullopt}, {"", "x"}},
                         1000,
                         std::nullopt,
                         true,
                         12,
                         {"NOTICE: table \"x\" does not exist, skipping"}}},
        {4, db::RowsBody{}},
        {41, db::RowsBody{{}, {}, {}, {}, false, 0, {}, db::read_only_by_server}},
        {42, db::DoneBody{"SELECT 0", 0, std::nullopt, 1, {}, db::read_only_by_statement}},
        {43, db::ErrorBody{"permission denied", "42501", {}, {}, {}, false, db::read_only_by_server}},
        {5, db::DoneBody{"UPDATE 3", 3, std::nullopt, 4, {"WARNING: one", "NOTICE: two"}}},
        {6, db::DoneBody{"", 0, "DELETE FROM \"t\" WHERE \"id\" = 1", 0, {}}},
        {7, db::OpenedBody{9, "15.8"}},
        {8, db::SchemaBody{sample_schema()}},
        {0xffffffff, db::SchemaBody{}},
        {9, db::CommittingBody{}},
    };
    for (const db::Answer& answer : answers) {
        SCOPED_TRACE(answer.request_id);
        const std::string encoded = db::encode_answer(answer);
        const auto decoded = db::decode_answer(encoded);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, answer);
        // A decoder must use up its input exactly: any shorter prefix is refused, and so is one
        // byte more. A field added at the end of a body therefore has to be known to both sides.
        for (std::size_t n = 0; n < encoded.size(); ++n) EXPECT_FALSE(db::decode_answer(encoded.substr(0, n))) << n;
        EXPECT_FALSE(db::decode_answer(encoded + '\0'));
    }
}

// In the first answer 4 is the kind, 7 the request id and 2 the connection, followed by the length
// 2 and "15". In the second, 258 is written as 2, 1 and six zeros, and a single 0 marks the
// statement as absent. In the third, the byte 1 before the 3 says that this optional is present.
TEST(Answers, golden_bytes_of_the_small_kinds) {
    EXPECT_EQ(db::encode_answer({7, db::OpenedBody{2, "15"}}),
              bytes({4, 7, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, '1', '5'}));
    EXPECT_EQ(db::encode_answer({1, db::DoneBody{"D", 258, std::nullopt, 5, {}}}),
              bytes({3, 1, 0, 0, 0, 1, 0, 0, 0, 'D', 2, 1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(db::encode_answer({1, db::ErrorBody{"m", "", std::nullopt, std::nullopt, 3, false}}),
              bytes({1, 1, 0, 0, 0, 1, 0, 0, 0, 'm', 0, 0, 0, 0, 0, 0, 1, 3, 0, 0, 0, 0, 0}));
    // What held a read-only run is the last byte.
    EXPECT_EQ(db::encode_answer({1, db::ErrorBody{"m", "", {}, {}, {}, false, db::read_only_by_statement}}).back(), 2);
}

TEST(Answers, refusals_say_the_answer_was_not_understood) {
    std::string ragged = db::encode_answer({1, db::RowsBody{{{"a", "int"}, {"b", "int"}}, {{"1", "2"}}, {}, {}, false, 0, {}}});
    // The row's cell count, right after the columns: one cell for two columns.
    const std::size_t cells_at = 1 + 4 + 4 + 2 * (4 + 1 + 4 + 3) + 4;
    // The offset is 1 + 4 + 4 + 24 + 4 = 37: kind, id, column count, two columns and row count.
    // Checking for the 2 first makes a changed layout fail here, rather than letting the next line
    // damage some other byte.
    ASSERT_EQ(ragged[cells_at], 2);
    ragged[cells_at] = 1;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"unknown tag", bytes({9, 0, 0, 0, 0})},
        {"row with too few cells", ragged},
    };
    for (const auto& [name, input] : cases) {
        SCOPED_TRACE(name);
        const auto decoded = db::decode_answer(input);
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(decoded.error(), "The helper's answer was not understood.");
    }
}

}  // namespace
