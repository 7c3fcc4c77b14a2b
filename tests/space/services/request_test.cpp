// What the site server makes of a request head before it looks at any file.
#include "space/services/site.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts the request line in front of a Host header, a User-Agent header and the blank line that
// ends a head. The line is taken as it is, so a case can leave out its target or version:
// request("GET") begins with "GET\r\nHost: localhost". A case that needs no host or two hosts
// spells out its whole head instead.
std::string request(const std::string& line, const std::string& host = "localhost") {
    return line + "\r\nHost: " + host + "\r\nUser-Agent: test\r\n\r\n";
}

}  // namespace

// The status decides which half of a case is compared: the segments of an accepted head, or the
// status, body and content type of a refused one. The fields of the other half stay empty and are
// not read.
TEST(SiteRequest, refusals_and_accepted_paths) {
    struct Case {
        std::string name, head;
        std::string status;              // empty: accepted
        std::string body;                // of a refusal
        std::vector<std::string> segments;  // of an accepted request
    };
    // Decoding comes before splitting and checking: "/a%2Fb.txt" turns into "/a/b.txt" and gives
    // two segments, while "/%2e%2E/etc" turns into "/../etc" and is refused just like a plain dot
    // dot.
    const std::vector<Case> cases = {
        {"a plain path", request("GET /a/b.txt HTTP/1.1"), "", "", {"a", "b.txt"}},
        {"an encoded slash splits", request("GET /a%2Fb.txt HTTP/1.1"), "", "", {"a", "b.txt"}},
        {"empty and dot segments skipped", request("GET //a/./b/ HTTP/1.1"), "", "", {"a", "b"}},
        {"query and fragment cut", request("GET /docs?x=1#y HTTP/1.1"), "", "", {"docs"}},
        {"plus is no space", request("GET /a+b HTTP/1.1"), "", "", {"a+b"}},
        {"UTF-8 decoded", request("GET /caf%C3%A9 HTTP/1.1"), "", "", {"caf\xc3\xa9"}},
        {"the root", request("GET / HTTP/1.1"), "", "", {}},
        {"dot dot", request("GET /a/../b HTTP/1.1"), "400 Bad Request", "Bad path", {}},
        {"encoded dot dot", request("GET /%2e%2E/etc HTTP/1.1"), "400 Bad Request", "Bad path", {}},
        {"backslash", request("GET /a%5Cb HTTP/1.1"), "400 Bad Request", "Bad path", {}},
        {"colon", request("GET /c:x HTTP/1.1"), "400 Bad Request", "Bad path", {}},
        {"NUL", request("GET /a%00b HTTP/1.1"), "400 Bad Request", "Bad path", {}},
        {"not hexadecimal", request("GET /%zz HTTP/1.1"), "400 Bad Request", "Bad path", {}},
        {"percent at the end", request("GET /a% HTTP/1.1"), "400 Bad Request", "Bad path", {}},
        {"one digit after percent", request("GET /a%4 HTTP/1.1"), "400 Bad Request", "Bad path", {}},
        {"not UTF-8 once decoded", request("GET /%C3 HTTP/1.1"), "400 Bad Request", "Bad path", {}},
        {"a control character", request("GET /docs\rX HTTP/1.1"), "400 Bad Request", "Bad path", {}},
        {"no leading slash", request("GET docs HTTP/1.1"), "400 Bad Request", "Bad path", {}},
        {"no target", request("GET"), "400 Bad Request", "Bad path", {}},
        {"only a query", request("GET ?x HTTP/1.1"), "400 Bad Request", "Bad path", {}},
        {"POST", request("POST / HTTP/1.1"), "405 Method Not Allowed", "Only GET and HEAD", {}},
        {"lower-case get", request("get / HTTP/1.1"), "405 Method Not Allowed", "Only GET and HEAD", {}},
        {"another host", request("GET / HTTP/1.1", "evil.example"), "403 Forbidden", "Only localhost", {}},
        {"a host ending in localhost", request("GET / HTTP/1.1", "localhost.evil.example"), "403 Forbidden",
         "Only localhost", {}},
        {"no host", "GET / HTTP/1.1\r\n\r\n", "403 Forbidden", "Only localhost", {}},
        {"two hosts", "GET / HTTP/1.1\r\nHost: localhost\r\nHost: evil.example\r\n\r\n", "403 Forbidden",
         "Only localhost", {}},
        {"a host line in the body does not count", "GET / HTTP/1.1\r\n\r\nHost: localhost\r\n", "403 Forbidden",
         "Only localhost", {}},
    };
    for (const Case& c : cases) {
        auto parsed = services::parse_site_request(c.head);
        if (c.status.empty()) {
            // An ASSERT, because the lines below read the value, which a refused head does not
            // have. The error in the message is read only when the assertion fails, which is when
            // there is one.
            ASSERT_TRUE(parsed.has_value()) << c.name << ": " << parsed.error().status;
            EXPECT_EQ(parsed->segments, c.segments) << c.name;
            EXPECT_FALSE(parsed->head_only) << c.name;
        } else {
            ASSERT_FALSE(parsed.has_value()) << c.name;
            EXPECT_EQ(parsed.error().status, c.status) << c.name;
            EXPECT_EQ(parsed.error().body, c.body) << c.name;
            EXPECT_EQ(parsed.error().content_type, "text/plain") << c.name;
        }
    }
}

// For "/docs%20x?q" the query is gone from both forms of the path, but only the segments are
// decoded: raw_path keeps "%20" where the segment has a space.
TEST(SiteRequest, head_keeps_the_raw_path_and_sends_no_body) {
    auto parsed = services::parse_site_request(request("HEAD /docs%20x?q HTTP/1.1"));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_TRUE(parsed->head_only);
    EXPECT_EQ(parsed->raw_path, "/docs%20x");
    EXPECT_EQ(parsed->segments, std::vector<std::string>{"docs x"});
    // A refusal must still know that the method was HEAD: the bad path gives an error, and that
    // error is marked to go out without its body.
    auto refused = services::parse_site_request(request("HEAD /../x HTTP/1.1"));
    ASSERT_FALSE(refused.has_value());
    EXPECT_FALSE(refused.error().send_body);
}

TEST(SiteRequest, local_host_names_with_any_port) {
    struct Case {
        std::string value;
        bool local;
    };
    const std::vector<Case> cases = {
        {"localhost", true},       {"LocalHost:5500", true},   {"127.0.0.1", true},
        {"127.0.0.1:80", true},    {"[::1]", true},            {"[::1]:5501", true},
        {" localhost ", true},     {"evil.example", false},    {"localhost.", false},
        {"127.0.0.2", false},      {"[::2]", false},           {"localhost:", false},
        {"localhost:80x", false},  {"[::1", false},            {"", false},
        {"localhost@evil", false}, {"0.0.0.0", false},
    };
    for (const Case& c : cases) EXPECT_EQ(services::is_local_host(c.value), c.local) << c.value;
}

// Only the last extension of the last path part counts, in either case: "app.js.map" goes by
// "map", and "folder.html/file" has none because its dot belongs to the folder. An unlisted or
// missing extension gives application/octet-stream.
TEST(SiteRequest, content_types_by_extension) {
    struct Case {
        std::string path, type;
    };
    const std::vector<Case> cases = {
        {"index.html", "text/html; charset=utf-8"},
        {"old.HTM", "text/html; charset=utf-8"},
        {"app.js", "text/javascript; charset=utf-8"},
        {"mod.mjs", "text/javascript; charset=utf-8"},
        {"a/b/style.css", "text/css; charset=utf-8"},
        {"data.json", "application/json"},
        {"app.js.map", "application/json"},
        {"notes.md", "text/plain; charset=utf-8"},
        {"PHOTO.JPG", "image/jpeg"},
        {"icon.svg", "image/svg+xml"},
        {"font.woff2", "font/woff2"},
        {"site.webmanifest", "application/manifest+json"},
        {"module.wasm", "application/wasm"},
        {"archive.tar.gz", "application/octet-stream"},
        {"Makefile", "application/octet-stream"},
        {"folder.html/file", "application/octet-stream"},
        {"odd.\xff", "application/octet-stream"},
    };
    for (const Case& c : cases) EXPECT_EQ(services::content_type_for(c.path), c.type) << c.path;
}
