// The checks' HTTP client against a scripted server on loopback, and the
// pure parts of it: URLs, answer reading, chunks, header lines.
#include "space/checks/http.h"

#include <gtest/gtest.h>

#include "server_fixture.h"

namespace {

using checks_test::Reply;
using checks_test::ScriptedServer;

// One row pairs a request with the scripted reply and with what must come out: an error text, or a
// status, body and truncated flag. Rows fill the fields by position and stop where the defaults
// will do, so a new field belongs at the end with a default; in the middle it would shift the
// values of longer rows.
struct ClientCase {
    const char* name;
    checks::Request request;  // its url's "{}" becomes the server's address
    // A flag after the bytes keeps the connection open once they are sent. Rows without it get a
    // close, which length_10_closed_after_4 needs: with 4 of 10 bytes read, the close ends the
    // answer as truncated.
    Reply reply;
    std::string error{};  // empty: an answer is expected
    std::uint16_t status = 0;
    std::string body{};
    bool truncated = false;
    std::vector<std::string> sent_has{};
    // Looked at only when sent_has has an entry, since the test fetches the server's requests
    // inside that branch. A row with sent_lacks alone would check nothing.
    std::vector<std::string> sent_lacks{};
    std::size_t content_types = 0;  // how many Content-Type lines go out (checked when sent_has is set)
};

std::string big(std::size_t n) { return std::string(n, 'x'); }

// The answer the client's reader makes of bytes that came in one read.
std::expected<std::optional<checks::Answer>, std::string> read_whole(std::string_view bytes, bool is_head, bool at_end) {
    checks::AnswerReader reader(is_head);
    reader.feed(bytes);
    // Three results are possible: an error, an empty optional while more bytes are needed, or an
    // answer. at_end says that the peer has closed, which completes a body without a length and
    // ends an unfinished chunked one as truncated.
    return reader.poll(at_end);
}

std::size_t count_of(const std::string& text, std::string_view part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(HttpClient, answers_the_scripted_server_gives) {
    // Rows that hold the connection open show which answers end by themselves. The 3 MiB body has
    // neither length nor close, so it must end once kBodyLimit bytes are kept. The chunked one
    // ends at its size 0 line, although the blank line after it is not sent. The 70 * 1024 = 71680
    // header bytes pass the 64 KB (65536) allowed for a head. silent_server waits the time budget
    // out, so the test takes at least that long.
    const std::vector<ClientCase> cases = {
        {"interim_100_then_200", {"GET", "/"}, {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", true}, "", 200, "ok"},
        {"chunked_complete_without_close", {"GET", "/"}, {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n", true}, "", 200, "hello"},
        {"length_10_closed_after_4", {"GET", "/"}, {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd"}, "", 200, "abcd", true},
        {"no_length_3_mib_cut_at_once", {"GET", "/"}, {"HTTP/1.1 200 OK\r\n\r\n" + big(3 * 1024 * 1024), true}, "", 200, big(checks::kBodyLimit), true},
        {"silent_server", {"GET", "/"}, {"", true}, "No answer within 5 s."},
        {"no_http_status_line", {"GET", "/"}, {"HELLO 200 OK\r\nContent-Length: 1\r\n\r\nx"}, "The connection closed without an answer."},
        {"head_over_limit", {"GET", "/"}, {"HTTP/1.1 200 OK\r\nX-Big: " + big(70 * 1024) + "\r\n\r\n", true}, "The answer's head is over 64 KB."},
        {"post_empty_body_sends_zero_length", {"POST", "/"}, {"HTTP/1.1 204 No Content\r\n\r\n", true}, "", 204, "", false,
         {"POST / HTTP/1.1\r\n", "Content-Length: 0\r\n", "Connection: close\r\n\r\n"}},
        {"get_sends_no_length", {"GET", "/a?b=1"}, {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}, "", 200, "", false,
         {"GET /a?b=1 HTTP/1.1\r\n", "User-Agent: tessaloo\r\n", "Accept: */*\r\n"}, {"Content-Length"}},
        {"users_length_replaced", {"POST", "/", {{"Content-Length", "99"}, {"Host", "elsewhere"}}, "abc"}, checks_test::ok_reply("{}"), "", 200, "{}", false,
         {"Content-Length: 3\r\n"}, {"Content-Length: 99", "elsewhere"}},
        {"json_body_gains_one_type", {"POST", "/", {}, "{\"a\":1}"}, checks_test::ok_reply("[1]"), "", 200, "[\n  1\n]", false,
         {"Content-Type: application/json\r\n", "\r\n\r\n{\"a\":1}"}, {}, 1},
        {"users_type_kept_alone", {"POST", "/", {{"content-type", "text/plain"}}, "{\"a\":1}"}, checks_test::ok_reply(""), "", 200, "", false,
         {"content-type: text/plain\r\n"}, {"application/json"}, 1},
        {"text_body_gains_no_type", {"PUT", "/", {}, "hello"}, checks_test::ok_reply(""), "", 200, "", false,
         {"Content-Length: 5\r\n"}, {"Content-Type"}, 0},
        {"header_with_cr_is_not_sent", {"GET", "/", {{"X-Bad", "a\r\nX-Evil: 1"}}}, {"", false},
         "The request was not sent: the header X-Bad holds a line break."},
        {"method_with_lf_is_not_sent", {"GET / HTTP/1.1\nX-Evil: 1\n", "/"}, {"", false},
         "The request was not sent: the method holds a line break."},
    };
    for (const ClientCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each row keeps requests() down to what this row sent. The reply is
        // reached through c by reference, which holds because the server is gone before the loop
        // moves on.
        ScriptedServer server([&](const std::string&) { return c.reply; });
        auto target = checks::resolve_url(server.url(c.request.url), true, 0);
        // A failed ASSERT leaves the whole test, so later rows do not run, while a failed EXPECT
        // lets them go on. ASSERT therefore guards the values that the next lines dereference.
        ASSERT_TRUE(target) << target.error();
        auto answer = checks::send_http(target->host, target->port, target->path, c.request, checks::kCheckBudget);
        if (!c.error.empty()) {
            ASSERT_FALSE(answer) << answer->status;
            EXPECT_EQ(answer.error(), c.error);
        } else {
            ASSERT_TRUE(answer) << answer.error();
            EXPECT_EQ(answer->status, c.status);
            // Size and equality are compared apart, so a mismatch prints two sizes and a false
            // instead of two bodies of up to kBodyLimit bytes.
            EXPECT_EQ(answer->body.size(), c.body.size());
            EXPECT_EQ(answer->body == c.body, true);
            EXPECT_EQ(answer->truncated, c.truncated);
        }
        if (!c.sent_has.empty()) {
            auto requests = server.requests();
            ASSERT_EQ(requests.size(), 1u);
            for (const std::string& part : c.sent_has) EXPECT_NE(requests[0].find(part), std::string::npos) << part;
            for (const std::string& part : c.sent_lacks) EXPECT_EQ(requests[0].find(part), std::string::npos) << part;
            // Lower-casing counts the user's own content-type line and one added by the client
            // alike, so users_type_kept_alone would see 2 if the client added its own. A row that
            // sets sent_has but not content_types expects none, as users_length_replaced does with
            // its body "abc".
            EXPECT_EQ(count_of(core::ascii_lower(requests[0]), "content-type:"), c.content_types);
        }
    }
}

// Each row's status and body are what curl makes of the same bytes: a
// head whose lines end in a bare LF reads as one ending in CR LF.
TEST(HttpClient, heads_with_bare_line_feeds_read_as_curl_reads_them) {
    // "mixed" ends a header line in LF and the blank line in CR LF, "lf_to_close" the other way
    // round. The latter has no length, so its body ends at the server's close. The last row holds
    // no line feed at all, so its head never ends and the close gives the error.
    const struct {
        const char* name;
        std::string bytes;
        std::uint16_t status;  // 0: no answer
        std::string body;
    } cases[] = {
        {"lf", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", 200, "ok"},
        {"mixed", "HTTP/1.1 200 OK\r\nContent-Length: 2\n\r\nok", 200, "ok"},
        {"lf_to_close", "HTTP/1.1 200 OK\nX-A: 1\r\n\nok", 200, "ok"},
        {"interim_lf", "HTTP/1.1 100 Continue\n\nHTTP/1.1 201 Created\nContent-Length: 1\n\nx", 201, "x"},
        {"chunked_after_lf_head", "HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n5\r\nhello\r\n0\r\n\r\n", 200, "hello"},
        {"no_content", "HTTP/1.1 204 No Content\n\n", 204, ""},
        {"not_found", "HTTP/1.1 404 Not Found\nContent-Length: 0\n\n", 404, ""},
        {"bare_cr_is_no_line_end", "HTTP/1.1 200 OK\rContent-Length: 2\r\rok", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server([&](const std::string&) { return Reply{c.bytes}; });
        auto target = checks::resolve_url(server.url("/"), true, 0);
        ASSERT_TRUE(target) << target.error();
        auto answer = checks::send_http(target->host, target->port, target->path, {"GET", "/"}, checks::kCheckBudget);
        if (c.status == 0) {
            ASSERT_FALSE(answer) << answer->status;
            EXPECT_EQ(answer.error(), "The connection closed without an answer.");
            continue;
        }
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ(answer->status, c.status);
        EXPECT_EQ(answer->body, c.body);
        EXPECT_FALSE(answer->truncated);
    }
    // Passing is_head makes the answer complete at the blank line, without a length or a close, so
    // the header pairs can be checked alone. X-A ends in CR LF between bare LF lines and X-B has
    // no space after its colon; neither may show in the values.
    auto parsed = read_whole("HTTP/1.1 200 OK\nX-A: 1\r\nX-B:2\n\n", true, false);
    ASSERT_TRUE(parsed && *parsed);
    EXPECT_EQ((*parsed)->headers, (std::vector<checks::Header>{{"X-A", "1"}, {"X-B", "2"}}));
}

// Lengths and status codes as curl 7.88.1 reads them: the "curl" column is
// what `curl -sS` printed for the same bytes from a loopback server. An
// answer whose body end cannot be known, or whose status is not three
// digits, ends the exchange with a plain error. Two rows part from curl on
// purpose: curl takes the last of two different lengths, and the leading
// digits of "2x"; both leave the body's end a guess, so they are refused.
TEST(HttpClient, lengths_and_status_codes_curl_refuses_end_the_exchange) {
    // Ends the header line before it, ends the head with a blank line and adds three body bytes.
    // With a length of 2 the body must be "ab"; "abc" would mean that the reader missed the length
    // and read on to the close.
    const std::string abc = "\r\n\r\nabc";
    // Equal lengths count as one, whether in two lines or as "2, 2". The length of many nines does
    // not fit 64 bits and reads as no length, so that body runs to the close. In
    // chunks_win_over_length the 9 is ignored; otherwise the body would be wrong or cut short.
    // Status codes run from 100 to 999: "099" has three digits and is still refused, and "1000" is
    // refused before the good 200 behind it is reached.
    const struct {
        const char* name;
        std::string bytes;
        // Shown in the trace when a row fails; no check compares against it.
        const char* curl;
        std::string error;  // empty: the answer is read
        std::uint16_t status = 0;
        std::string body{};
    } cases[] = {
        {"two_lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3" + abc, "abc (the last length)",
         "The answer gives two different lengths, 2 and 3 bytes."},
        {"two_lengths_other_order", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\ncontent-length: 2" + abc, "ab (the last length)",
         "The answer gives two different lengths, 3 and 2 bytes."},
        {"two_lengths_in_one_line", "HTTP/1.1 200 OK\r\nContent-Length: 2, 3" + abc, "ab",
         "The answer gives two different lengths, 2 and 3 bytes."},
        {"same_length_twice", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 2" + abc, "ab", "", 200, "ab"},
        {"same_length_listed", "HTTP/1.1 200 OK\r\nContent-Length: 2, 2" + abc, "ab", "", 200, "ab"},
        {"negative", "HTTP/1.1 200 OK\r\nContent-Length: -1" + abc, "(8) Invalid Content-Length: value",
         "The answer's length \"-1\" is not a number of bytes."},
        {"not_a_number", "HTTP/1.1 200 OK\r\nContent-Length: abc" + abc, "(8) Invalid Content-Length: value",
         "The answer's length \"abc\" is not a number of bytes."},
        {"empty_length", "HTTP/1.1 200 OK\r\nContent-Length:" + abc, "(8) Invalid Content-Length: value",
         "The answer's length \"\" is not a number of bytes."},
        {"digits_then_letters", "HTTP/1.1 200 OK\r\nContent-Length: 2x" + abc, "ab (the leading digits)",
         "The answer's length \"2x\" is not a number of bytes."},
        {"plus_sign", "HTTP/1.1 200 OK\r\nContent-Length: +2" + abc, "ab", "", 200, "ab"},
        {"leading_zeros", "HTTP/1.1 200 OK\r\nContent-Length: 002" + abc, "ab", "", 200, "ab"},
        {"past_64_bits_reads_to_close", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999" + abc, "abc", "", 200,
         "abc"},
        {"chunks_win_over_length", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n",
         "ab", "", 200, "ab"},
        {"status_four_digits", "HTTP/1.1 2000 OK\r\nContent-Length: 2" + abc, "(1) Unsupported response code in HTTP response",
         "The answer's status \"2000\" is not a three-digit code."},
        {"status_two_digits", "HTTP/1.1 20 OK\r\nContent-Length: 2" + abc, "(1) Unsupported response code in HTTP response",
         "The answer's status \"20\" is not a three-digit code."},
        {"status_with_letter", "HTTP/1.1 2x0 OK\r\nContent-Length: 2" + abc, "(1) Unsupported response code in HTTP response",
         "The answer's status \"2x0\" is not a three-digit code."},
        {"status_with_plus", "HTTP/1.1 +200 OK\r\nContent-Length: 2" + abc, "(1) Unsupported response code in HTTP response",
         "The answer's status \"+200\" is not a three-digit code."},
        {"status_below_100", "HTTP/1.1 099 OK\r\nContent-Length: 2" + abc, "(1) Unsupported response code in HTTP response",
         "The answer's status \"099\" is not a three-digit code."},
        {"status_past_16_bits", "HTTP/1.1 70000 Odd\r\nContent-Length: 2" + abc, "(1) Unsupported response code in HTTP response",
         "The answer's status \"70000\" is not a three-digit code."},
        {"interim_four_digits", "HTTP/1.1 1000 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2" + abc,
         "(1) Unsupported response code in HTTP response", "The answer's status \"1000\" is not a three-digit code."},
        {"status_999", "HTTP/1.1 999 OK\r\nContent-Length: 2" + abc, "ab, status 999", "", 999, "ab"},
        {"status_without_reason", "HTTP/1.1 200\r\nContent-Length: 2" + abc, "ab", "", 200, "ab"},
        {"two_spaces_before_status", "HTTP/1.1  200 OK\r\nContent-Length: 2" + abc, "ab", "", 200, "ab"},
        {"no_status", "HTTP/1.1\r\nContent-Length: 2" + abc, "(1) Unsupported HTTP version in response",
         "The answer's status line has no status code."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", curl: " + c.curl);
        // The server holds the connection open: the error comes from the
        // head, not from a close.
        ScriptedServer server([&](const std::string&) { return Reply{c.bytes, !c.error.empty()}; });
        auto target = checks::resolve_url(server.url("/"), true, 0);
        ASSERT_TRUE(target) << target.error();
        auto answer = checks::send_http(target->host, target->port, target->path, {"GET", "/"}, checks::kCheckBudget);
        if (!c.error.empty()) {
            ASSERT_FALSE(answer) << answer->status << " " << answer->body;
            EXPECT_EQ(answer.error(), c.error);
        } else {
            ASSERT_TRUE(answer) << answer.error();
            EXPECT_EQ(answer->status, c.status);
            EXPECT_EQ(answer->body, c.body);
            EXPECT_FALSE(answer->truncated);
        }
    }
}

// Interim answers are dropped, but only so many: a peer that sends nothing
// else is told off instead of read until the time runs out.
TEST(HttpClient, interim_answers_are_bounded) {
    const std::string interim = "HTTP/1.1 100 Continue\r\n\r\n";
    const std::string last = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    auto repeated = [](const std::string& text, std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) out += text;
        return out;
    };
    // A value of 40 * 1024 = 40960 bytes keeps one such head below the 64 KB (65536) limit, while
    // two come to more than 81920. So the limit is tested on the sum of the interim heads, not on
    // a single one.
    const std::string big_interim = "HTTP/1.1 103 Early Hints\r\nLink: " + std::string(40 * 1024, 'x') + "\r\n\r\n";
    // The limit is 32, as the error text says: 32 interim heads and a 200 pass, and the 33rd is
    // refused even though a good answer follows. In "endless", 5000 heads of 25 bytes would pass
    // 64 KB too, but the count is reached first, after 33 * 25 = 825 bytes.
    const struct {
        const char* name;
        std::string bytes;
        std::string error;  // empty: the final answer is read
    } cases[] = {
        {"as_many_as_allowed", repeated(interim, checks::kInterimLimit) + last, ""},
        {"one_too_many", repeated(interim, checks::kInterimLimit + 1) + last, "The answer sent more than 32 interim heads."},
        {"endless", repeated(interim, 5000), "The answer sent more than 32 interim heads."},
        {"too_many_bytes", big_interim + big_interim + last, "The answer's interim heads are over 64 KB."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fed in the client's read pieces, as a socket gives them.
        checks::AnswerReader reader(false);
        // Starts as a success without an answer, the same state as an unfinished poll, so the loop
        // condition lets the first piece in. The loop then stops at the first error or finished
        // answer.
        std::expected<std::optional<checks::Answer>, std::string> polled = std::nullopt;
        for (std::size_t at = 0; at < c.bytes.size() && polled && !*polled; at += checks::kReadPiece) {
            reader.feed(std::string_view(c.bytes).substr(at, checks::kReadPiece));
            polled = reader.poll(false);
        }
        if (c.error.empty()) {
            ASSERT_TRUE(polled && *polled) << (polled ? "incomplete" : polled.error());
            EXPECT_EQ((*polled)->status, 200);
            EXPECT_EQ((*polled)->body, "ok");
        } else {
            ASSERT_FALSE(polled);
            EXPECT_EQ(polled.error(), c.error);
        }
    }
}

// However the bytes are cut into pieces, the answer is the one the whole
// buffer gives; a chunked body keeps at most the body limit.
TEST(HttpClient, answers_read_piece_by_piece_equal_the_whole) {
    std::string one_byte_chunks = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    // The body is 300 letters, a to z over and over. A chunk takes 6 bytes here (the size, CR LF,
    // the letter, CR LF), so the cuts between 7-byte pieces move on by one place from piece to
    // piece and fall in turn on every part of a chunk.
    for (int i = 0; i < 300; ++i) one_byte_chunks += "1\r\n" + std::string(1, static_cast<char>('a' + i % 26)) + "\r\n";
    one_byte_chunks += "0\r\n\r\n";
    const std::string answers[] = {
        one_byte_chunks,
        "HTTP/1.1 100 Continue\n\nHTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\n6\r\n world\r\n0\r\n",
        "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nabcdefgh",
        "HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n5\r\nhel",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n",
        "HTTP/1.1 200 OK\r\n\r\nto the close",
    };
    for (const std::string& bytes : answers) {
        SCOPED_TRACE(bytes.substr(0, 60));
        const auto whole = read_whole(bytes, false, true);
        ASSERT_TRUE(whole && *whole);
        for (std::size_t piece : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(7)}) {
            checks::AnswerReader reader(false);
            std::expected<std::optional<checks::Answer>, std::string> polled = std::nullopt;
            for (std::size_t at = 0; at < bytes.size() && polled && !*polled; at += piece) {
                reader.feed(std::string_view(bytes).substr(at, piece));
                polled = reader.poll(false);
            }
            // The close is reported after the last piece, and only to an answer that is still
            // open, such as one cut inside a chunk. The row with length 5 is finished before that:
            // with 1-byte pieces the loop stops at "e" and the three bytes after it are not fed.
            if (polled && !*polled) polled = reader.poll(true);
            ASSERT_TRUE(polled && *polled) << piece;
            EXPECT_EQ((*polled)->body, (*whole)->body) << piece;
            EXPECT_EQ((*polled)->truncated, (*whole)->truncated) << piece;
        }
    }
    // Ten one-byte chunks more than the limit. The limit counts body bytes, not the 6 bytes a
    // chunk takes on the wire, so exactly kBodyLimit bytes are kept, and truncated is set although
    // the size 0 line arrives. The name hides the helper big() from here on.
    std::string big = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (std::size_t i = 0; i < checks::kBodyLimit + 10; ++i) big += "1\r\nx\r\n";
    big += "0\r\n\r\n";
    const auto cut = read_whole(big, false, true);
    ASSERT_TRUE(cut && *cut);
    EXPECT_EQ((*cut)->body.size(), checks::kBodyLimit);
    EXPECT_TRUE((*cut)->truncated);
}

TEST(HttpClient, a_request_with_a_line_break_opens_no_connection) {
    auto listener = plat::TcpListener::open(0);
    ASSERT_TRUE(listener) << listener.error();
    // The NUL needs its length given: made from the bare literal, the view would be empty and the
    // header would hold nothing to refuse. The client counts a NUL as a line break too, as the
    // expected texts show.
    for (std::string_view line_break : {std::string_view("\r"), std::string_view("\n"), std::string_view("\0", 1)}) {
        checks::Request request{"GET", "/", {{"X-Note", "one" + std::string(line_break) + "two"}}};
        auto answer = checks::send_http("127.0.0.1", listener->port(), "/", request, checks::kCheckBudget);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), "The request was not sent: the header X-Note holds a line break.");
        // The break is in the path argument while the request's own url is a plain "/", so the
        // refusal shows that the path as passed is checked.
        auto in_path = checks::send_http("127.0.0.1", listener->port(), "/a" + std::string(line_break) + "b",
                                         {"GET", "/"}, checks::kCheckBudget);
        ASSERT_FALSE(in_path);
        EXPECT_EQ(in_path.error(), "The request was not sent: the URL holds a line break.");
    }
    // A connection made would be waiting here by now: the connect is done
    // before the call returns.
    auto waiting = listener->accept_waiting();
    ASSERT_TRUE(waiting) << waiting.error();
    EXPECT_FALSE(waiting->has_value());
}

TEST(HttpClient, a_closed_port_is_named) {
    std::uint16_t port = 0;
    {
        // The listener lives only in this block. Its end frees the port, so the connect below goes
        // to a port number that was just valid and has no listener now.
        auto listener = plat::TcpListener::open(0);
        ASSERT_TRUE(listener) << listener.error();
        port = listener->port();
    }
    auto answer = checks::send_http("127.0.0.1", port, "/", {"GET", "/"}, checks::kCheckBudget);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "Nothing answers on port " + std::to_string(port) + ".");
}

TEST(HttpClient, urls_give_their_target_or_why_not) {
    struct Case {
        std::string url;
        bool port_known;
        std::optional<checks::Target> target;
        std::string error;
    };
    const std::string no_port = "The API's port isn't known yet: run it once, or type the whole http:// URL.";
    const std::vector<Case> cases = {
        {"  /health ", true, checks::Target{"localhost", 3000, "/health"}, ""},
        {"health", true, checks::Target{"localhost", 3000, "/health"}, ""},
        {"", true, checks::Target{"localhost", 3000, "/"}, ""},
        {"/health", false, std::nullopt, no_port},
        {"http://localhost", false, checks::Target{"localhost", 80, "/"}, ""},
        {"http://localhost:8080/a?b=1", false, checks::Target{"localhost", 8080, "/a?b=1"}, ""},
        {"http://localhost:+81/", false, checks::Target{"localhost", 81, "/"}, ""},
        {"http://[::1]:9000/x", false, checks::Target{"::1", 9000, "/x"}, ""},
        {"http://[::1]/x", false, checks::Target{"::1", 80, "/x"}, ""},
        {"HTTP://x", true, checks::Target{"localhost", 3000, "/HTTP://x"}, ""},
        {"https://localhost:3000/", true, std::nullopt, "The checker speaks plain HTTP: use the http:// address of the local API."},
        {"http://:8080/", true, std::nullopt, "The URL has no host."},
        {"http://", true, std::nullopt, "The URL has no host."},
        {"http://localhost:x/", true, std::nullopt, "\"x\" is not a port."},
        {"http://localhost:80a/", true, std::nullopt, "\"80a\" is not a port."},
        {"http://localhost:/", true, std::nullopt, "\"\" is not a port."},
        {"http://localhost:65536/", true, std::nullopt, "\"65536\" is not a port."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto target = checks::resolve_url(c.url, c.port_known, 3000);
        if (c.target) {
            ASSERT_TRUE(target) << target.error();
            EXPECT_EQ(*target, *c.target);
        } else {
            ASSERT_FALSE(target);
            EXPECT_EQ(target.error(), c.error);
        }
    }
}

TEST(HttpClient, answers_complete_by_their_own_rules) {
    struct Case {
        const char* name;
        std::string bytes;
        bool is_head, at_end;
        std::optional<std::string> body;  // none: incomplete
        bool truncated = false;
    };
    // A 204 and a 304 end at their head, whatever bytes or length come with them. The list "gzip,
    // Chunked" is read as chunked, with case ignored. The last two rows stay incomplete even at
    // the close, which is an empty optional here and not an error; the text about a connection
    // closed without an answer is seen from send_http.
    const std::vector<Case> cases = {
        {"head_request_needs_no_body", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n", true, false, ""},
        {"no_content_ignores_bytes", "HTTP/1.1 204 No Content\r\n\r\nxyz", false, false, ""},
        {"not_modified", "HTTP/1.1 304 Not Modified\r\nContent-Length: 4\r\n\r\n", false, false, ""},
        {"length_waits", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nab", false, false, std::nullopt},
        {"length_extra_bytes_dropped", "HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\nabcd", false, false, "ab"},
        {"no_length_waits_for_close", "HTTP/1.1 200 OK\r\n\r\nabc", false, false, std::nullopt},
        {"broken_chunks_at_close", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, Chunked\r\n\r\n5\r\nhel", false, true, "hel", true},
        {"chunked_waits", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", false, false, std::nullopt},
        {"no_head_end", "HTTP/1.1 200 OK\r\n", false, true, std::nullopt},
        {"short_version", "HTTP 200 OK\r\n\r\n", false, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = read_whole(c.bytes, c.is_head, c.at_end);
        ASSERT_TRUE(parsed) << parsed.error();
        ASSERT_EQ(parsed->has_value(), c.body.has_value());
        if (!c.body) continue;
        EXPECT_EQ((*parsed)->body, *c.body);
        EXPECT_EQ((*parsed)->truncated, c.truncated);
    }
}

TEST(HttpClient, the_head_of_an_answer_reads_into_status_reason_and_pairs) {
    // The reason and both halves of a header are trimmed, and a value keeps the colons after the
    // first one: " X-A : 1:2 " gives X-A and 1:2. The line without a colon is skipped, while
    // X-Empty stays with an empty value. The close must be reported because the head names no
    // length.
    auto parsed = read_whole("HTTP/1.1 404  Not Found \r\n X-A : 1:2 \r\nno colon\r\nX-Empty:\r\n\r\n", false, true);
    ASSERT_TRUE(parsed && *parsed);
    EXPECT_EQ((*parsed)->status, 404);
    EXPECT_EQ((*parsed)->reason, "Not Found");
    EXPECT_EQ((*parsed)->headers, (std::vector<checks::Header>{{"X-A", "1:2"}, {"X-Empty", ""}}));
}

// The decoder's data is the body; it is whole only once the size 0 line
// was read, and a size line that does not read ends it.
TEST(HttpClient, chunks_decode_as_far_as_they_go) {
    struct Case {
        std::string bytes;
        std::string data;
        // False together with broken false means that the decoder still waits for bytes, as after
        // "5\r\nhel".
        bool done;
        bool broken = false;
    };
    // Sizes are hexadecimal, so "A" announces 10 bytes, and a leading plus is accepted. "5\xE9" is
    // broken because the odd byte belongs to the size, with no semicolon before it.
    // "ffffffffffffffff" is 2^64 - 1, the largest 64-bit size: it reads, and the two bytes at hand
    // are kept while more are awaited, so a sum with that size must not wrap to a small number.
    const std::vector<Case> cases = {
        {"5\r\nhello\r\n0\r\n", "hello", true},
        {"5;ext=1\r\nhello\r\n+6\r\n world\r\n0\r\n\r\n", "hello world", true},
        // An extension's quoted value may hold any byte; only the size must read.
        {"5;name=\"caf\xE9\"\r\nhello\r\n6;q=\"\xFF\xFE\"\r\n world\r\n0\r\n", "hello world", true},
        {"5\xE9\r\nhello\r\n0\r\n", "", false, true},
        {"A\r\n0123456789\r\n0\r\n", "0123456789", true},
        {"5\r\nhel", "hel", false},
        {"5\r\nhello\r\n", "hello", false},
        {"zz\r\nhello\r\n0\r\n", "", false, true},
        {"ffffffffffffffff\r\nab", "ab", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // One more than the length feeds the row in one go; the small pieces also cut inside size
        // lines and line ends. The empty row feeds nothing and so checks a fresh decoder.
        for (std::size_t piece : {c.bytes.size() + 1, std::size_t(1), std::size_t(3)}) {
            checks::ChunkDecoder decoder;
            std::string fed;
            // The decoder's place in fed, kept across the calls just as the buffer is. Set back to
            // 0 for a new piece, it would have the first chunk decoded twice.
            std::size_t at = 0;
            for (std::size_t from = 0; from < c.bytes.size(); from += piece) {
                fed += c.bytes.substr(from, piece);
                decoder.take(fed, at);
            }
            EXPECT_EQ(decoder.data(), c.data) << piece;
            EXPECT_EQ(decoder.done(), c.done) << piece;
            EXPECT_EQ(decoder.broken(), c.broken) << piece;
            EXPECT_FALSE(decoder.cut());
        }
    }
}

// The same bodies inside an answer: a body that never reached its size 0
// line is given as far as it went, marked cut short.
TEST(HttpClient, chunked_answers_keep_their_body_as_far_as_it_goes) {
    const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    // The decoder's unfinished and broken states become one flag here: "hel" with more due and the
    // unreadable "zz" are both truncated. Even "zz" gives an answer with an empty body rather than
    // an error, since its head was read.
    const struct {
        std::string chunks;
        std::string body;
        bool truncated;
    } cases[] = {
        {"5;name=\"caf\xE9\"\r\nhello\r\n6;q=\"\xFF\xFE\"\r\n world\r\n0\r\n", "hello world", false},
        {"5\r\nhel", "hel", true},
        {"5\r\nhello\r\n", "hello", true},
        {"zz\r\nhello\r\n0\r\n", "", true},
        {"", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chunks);
        const auto answer = read_whole(head + c.chunks, false, true);
        ASSERT_TRUE(answer && *answer);
        EXPECT_EQ((*answer)->body, c.body);
        EXPECT_EQ((*answer)->truncated, c.truncated);
    }
}

TEST(HttpClient, header_lines_split_at_their_first_colon) {
    struct Case {
        std::string line;
        std::optional<checks::Header> pair;
    };
    // A name is required and a value is not: ": value" gives no pair, while "X-Empty:" gives one
    // with an empty value.
    const std::vector<Case> cases = {
        {"Content-Type: application/json", checks::Header{"Content-Type", "application/json"}},
        {"Authorization: Bearer a:b", checks::Header{"Authorization", "Bearer a:b"}},
        {"  X-Test :  1", checks::Header{"X-Test", "1"}},
        {"X-Empty:", checks::Header{"X-Empty", ""}},
        {"no colon", std::nullopt},
        {"", std::nullopt},
        {": value", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(checks::split_header_line(c.line), c.pair) << c.line;
    // Lines may end in CR LF or LF, and a line that is no pair, like "middle", is left out without
    // an error.
    EXPECT_EQ(checks::header_pairs("A: 1\r\nmiddle\nB: 2"), (std::vector<checks::Header>{{"A", "1"}, {"B", "2"}}));
}

TEST(HttpClient, download_gate) {
    const std::string sum(64, 'a');
    EXPECT_TRUE(checks::is_published("https://downloads.example.com/x", sum));
    EXPECT_TRUE(checks::is_published("example.com", std::string(64, 'F')));
    EXPECT_FALSE(checks::is_published("https://host.invalid/x", sum));
    EXPECT_FALSE(checks::is_published("https:///x", sum));
    EXPECT_FALSE(checks::is_published("https://example.com/x", sum.substr(1)));
    EXPECT_FALSE(checks::is_published("https://example.com/x", std::string(63, 'a') + "g"));
}

}  // namespace
