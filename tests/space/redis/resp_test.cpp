/*
 * Checks both directions of the Redis wire protocol: replies read from bytes and commands written
 * to them. `parse_reply` looks at one buffer and has three outcomes: an error, success with
 * nothing yet because bytes are missing, or a reply with the count of bytes it used. `ReplyReader`
 * gives the same outcomes for a stream: `feed` adds a piece, and `next` is called until it comes
 * back empty. Limits are tested on declared lengths and counts, so a reply can be refused before
 * its content arrives.
 */
#include "space/redis/resp.h"

#include <gtest/gtest.h>

namespace redis {

TEST(RedisResp, reads_each_reply_kind_and_reports_the_bytes_used) {
    static constexpr char kWire[] = "*5\r\n+OK\r\n-ERR bad\r\n:-42\r\n$3\r\na\0b\r\n$-1\r\n+next\r\n";
    // The length is passed because the data holds a zero byte, at which a plain C string would
    // end; the 1 taken off is the literal's own terminator.
    const std::string input(kWire, sizeof kWire - 1);
    auto parsed = parse_reply(input);
    ASSERT_TRUE(parsed && *parsed);
    const Reply& reply = (*parsed)->reply;
    ASSERT_EQ(reply.kind, Reply::Kind::Array);
    ASSERT_EQ(reply.items.size(), 5u);
    EXPECT_EQ(reply.items[0].kind, Reply::Kind::Simple);
    EXPECT_TRUE(reply.items[1].is_error());
    EXPECT_EQ(reply.items[1].text, "ERR bad");
    EXPECT_EQ(reply.items[2].integer, -42);
    EXPECT_EQ(reply.items[3].text, std::string("a\0b", 3));
    EXPECT_EQ(reply.items[4].kind, Reply::Kind::Nil);
    // `used` stops right before the following reply, so a caller can drop that many bytes and go
    // on from there.
    EXPECT_EQ(input.substr((*parsed)->used), "+next\r\n");
}

TEST(RedisResp, an_incomplete_reply_waits_for_more_at_every_cut) {
    const std::string whole = "*2\r\n$5\r\nhello\r\n*1\r\n:7\r\n";
    // Covers each proper prefix, the empty one included. Being short of bytes is a success without
    // a value, never an error.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        auto parsed = parse_reply(std::string_view(whole).substr(0, cut));
        ASSERT_TRUE(parsed) << cut;
        EXPECT_FALSE(*parsed) << cut;
    }
    auto parsed = parse_reply(whole);
    ASSERT_TRUE(parsed && *parsed);
    EXPECT_EQ((*parsed)->used, whole.size());
}

TEST(RedisResp, refuses_bad_and_oversized_replies) {
    std::string deep;
    // The `<=` makes one array more than `kMaxDepth`, the smallest nesting that has to fail.
    for (std::size_t i = 0; i <= ReplyLimits::kMaxDepth; ++i) deep += "*1\r\n";
    deep += ":1\r\n";
    // In order: an unknown type byte, a stray character in a number, a negative length other than
    // the -1 of nil, a string running past its length of 3, a huge length, a negative count, a
    // huge count, too deep a nesting, and a line that outgrows `kMaxLine` without ever ending.
    const std::string cases[] = {
        "?what\r\n",
        ":12x\r\n",
        "$-5\r\n",
        "$3\r\nabcd\r\n",
        "$99999999999\r\n",
        "*-3\r\n",
        "*99999999999\r\n",
        deep,
        std::string(ReplyLimits::kMaxLine + 10, '+'),
    };
    for (const std::string& input : cases) EXPECT_FALSE(parse_reply(input)) << input.substr(0, 40);
}

// The header alone decides: 200 announced bytes can't fit in 100. With 20 the call succeeds,
// though it holds no reply yet.
TEST(RedisResp, a_reply_past_the_total_limit_is_refused_before_it_arrives) {
    ReplyLimits limits;
    limits.max_total = 100;
    EXPECT_FALSE(parse_reply("$200\r\n", limits));
    EXPECT_TRUE(parse_reply("$20\r\n", limits));
}

TEST(RedisReplyReader, replies_fed_a_byte_at_a_time_read_as_when_fed_whole) {
    // The 5 bytes of `hel\r\n` contain a line ending themselves, so the declared length, not the
    // next `\r\n`, must end the string.
    static constexpr char kWire[] = "*3\r\n*2\r\n$5\r\nhel\r\n\r\n*0\r\n:-7\r\n$-1\r\n+PONG\r\n-ERR no\r\n";
    const std::string input(kWire, sizeof kWire - 1);
    ReplyReader reader;
    std::vector<Reply> got;
    for (char byte : input) {
        reader.feed(std::string_view(&byte, 1));
        for (;;) {
            auto next = reader.next();
            ASSERT_TRUE(next) << next.error();
            if (!*next) break;
            got.push_back(std::move(**next));
        }
    }
    ASSERT_EQ(got.size(), 3u);
    ASSERT_EQ(got[0].items.size(), 3u);
    ASSERT_EQ(got[0].items[0].items.size(), 2u);
    EXPECT_EQ(got[0].items[0].items[0].text, "hel\r\n");
    EXPECT_EQ(got[0].items[0].items[1].kind, Reply::Kind::Array);
    EXPECT_TRUE(got[0].items[0].items[1].items.empty());
    EXPECT_EQ(got[0].items[1].integer, -7);
    EXPECT_EQ(got[0].items[2].kind, Reply::Kind::Nil);
    EXPECT_EQ(got[1].text, "PONG");
    EXPECT_TRUE(got[2].is_error());
    // Summed over all three replies, not just the last.
    EXPECT_EQ(reader.used(), input.size());
}

TEST(RedisReplyReader, limits_hold_across_pieces_and_a_failure_stays) {
    ReplyLimits limits;
    limits.max_total = 64;
    ReplyReader reader(limits);
    // These are 31 bytes, within the limit, with one of three strings complete. The next piece
    // brings the sum to 63, and the 20 bytes its last header announces would pass 64.
    reader.feed("*3\r\n$20\r\n01234567890123456789\r\n");
    auto first = reader.next();
    ASSERT_TRUE(first);
    EXPECT_FALSE(*first);
    reader.feed("$20\r\n01234567890123456789\r\n$20\r\n");
    EXPECT_FALSE(reader.next()) << "three strings of 20 bytes pass a limit of 64";
    // The missing string and a well-formed `+OK` change nothing: once failed, the reader gives no
    // further replies.
    reader.feed("01234567890123456789\r\n+OK\r\n");
    EXPECT_FALSE(reader.next());

    std::string deep;
    for (std::size_t i = 0; i <= ReplyLimits::kMaxDepth; ++i) deep += "*1\r\n";
    ReplyReader nested;
    for (char byte : deep) nested.feed(std::string_view(&byte, 1));
    EXPECT_FALSE(nested.next());
}

// The item limit is one reply's: a connection that reads many lists reads
// far more items than that in all, list after list.
TEST(RedisReplyReader, the_item_limit_counts_each_reply_afresh) {
    // The largest reply allowed, a list in a pair the way SCAN answers: the
    // pair's two items and the list's count together.
    constexpr std::size_t kListed = ReplyLimits::kMaxItems - 2;
    std::string largest = "*2\r\n$1\r\n0\r\n*" + std::to_string(kListed) + "\r\n";
    for (std::size_t i = 0; i < kListed; ++i) largest += ":1\r\n";
    ReplyReader reader;
    // One reader serves all rounds; an item count carried over from the first would make the
    // second fail.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        reader.feed(largest);
        auto reply = reader.next();
        ASSERT_TRUE(reply) << reply.error();
        ASSERT_TRUE(*reply);
        ASSERT_EQ((*reply)->items.size(), 2u);
        EXPECT_EQ((*reply)->items[1].items.size(), kListed);
    }
    // Then many small lists, together past the limit many times over.
    std::string small = "*3\r\n+a\r\n+b\r\n+c\r\n";
    std::string many;
    for (int i = 0; i < 1000; ++i) many += small;
    for (int round = 0; round < 5; ++round) {
        // A thousand replies arrive in one piece, so `next` has to find each of them without
        // another `feed`.
        reader.feed(many);
        for (int i = 0; i < 1000; ++i) {
            auto reply = reader.next();
            ASSERT_TRUE(reply) << reply.error();
            ASSERT_TRUE(*reply);
        }
    }
    // One list one past the limit is still refused.
    ReplyReader fresh;
    std::string over = "*2\r\n*" + std::to_string(ReplyLimits::kMaxItems) + "\r\n";
    // Just the counts are fed; the refusal doesn't wait for a single inner item.
    fresh.feed(over);
    EXPECT_FALSE(fresh.next());
}

// Each argument goes out with its length, so the space in `a b` doesn't split it and an empty
// argument still takes its place as `$0`.
TEST(RedisResp, commands_are_arrays_of_bulk_strings) {
    const std::string args[] = {"GET", "a b", ""};
    EXPECT_EQ(encode_command(args), "*3\r\n$3\r\nGET\r\n$3\r\na b\r\n$0\r\n\r\n");
}

}  // namespace redis
