// The static file server over real sockets: its answers, its refusals of
// paths, links and hosts that lead elsewhere or to hidden files, its
// prefix, its ports, and its stop.
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/app/other_user.h"
#include "tests/space/services/linux/site_fixture.h"

using site_test::Answer;
using site_test::get;
using site_test::parse_answer;

// Most tests here send raw HTTP text to the fixture's `server_` and compare the parsed status,
// headers and body with exact values. The tests of the prefix, the ports and the stop start
// servers of their own on temporary folders and stop them again. There are two ways into a site: a
// path under the server's random prefix, which `at()` builds, or a one-time ticket that the first
// GET swaps for a cookie, after which the same files are served from the root. Ticket tests depend
// on the order of their calls, since a newer ticket ends the older one. The tests that need curl
// or a second local user skip where there is none.
class SiteServer : public site_test::SiteFixture {};

namespace {

// The whole body expected with a 403 for a request that has neither the prefix nor the cookie. It
// is compared byte for byte, so a change to the server's wording must be made here too.
const std::string open_from_tessaloo =
    "<!doctype html><title>Open it from tessaloo</title><p>This preview opens only in the browser tessaloo "
    "started for it. Open the site from tessaloo's Preview button.</p>";

}  // namespace

// Each row is a request on a connection of its own, so no row depends on the one before it.
TEST_F(SiteServer, answers_the_table_of_requests) {
    const std::string not_found = "<!doctype html><title>Not found</title><p>Not found in this site's folder.</p>";
    struct Case {
        std::string name, request, status, type, body;
        // Empty by default, so that only the 301 rows need to give it.
        std::string location = "";
    };
    // Escapes are decoded before the path is judged: `/a%2Fb.txt` becomes `/a/b.txt` and is
    // served, while `/a%5Cb.txt` holds a backslash and is a bad path. Links are judged by where
    // they lead: `/bee.txt` stays in the folder and answers 200, while `/passwd` leaves it and
    // gets the same 404 as a missing file.
    const std::vector<Case> cases = {
        {"a file", get(at("/index.html")), "200 OK", "text/html; charset=utf-8", "<h1>home</h1>"},
        {"the root's index", get(at("/")), "200 OK", "text/html; charset=utf-8", "<h1>home</h1>"},
        {"a folder without its slash", get(at("/docs")), "301 Moved Permanently", "", "", at("/docs/")},
        {"the query is not kept", get(at("/docs?x=1")), "301 Moved Permanently", "", "", at("/docs/")},
        {"the prefix without its slash", get(at("")), "301 Moved Permanently", "", "", at("/")},
        {"a folder's index", get(at("/docs/")), "200 OK", "text/html; charset=utf-8", "<p>docs</p>"},
        {"a folder without index", get(at("/empty/")), "404 Not Found", "text/html; charset=utf-8", not_found},
        {"a missing file", get(at("/nothing.html")), "404 Not Found", "text/html; charset=utf-8", not_found},
        {"HEAD has no body", get(at("/app.js"), "HEAD"), "200 OK", "text/javascript; charset=utf-8", ""},
        {"an encoded slash", get(at("/a%2Fb.txt")), "200 OK", "text/plain; charset=utf-8", "bee"},
        {"a link inside the folder", get(at("/bee.txt")), "200 OK", "text/plain; charset=utf-8", "bee"},
        {"dot dot", get(at("/a/../index.html")), "400 Bad Request", "text/plain", "Bad path"},
        {"encoded dot dot", get(at("/%2e%2e/etc/passwd")), "400 Bad Request", "text/plain", "Bad path"},
        {"backslash", get(at("/a%5Cb.txt")), "400 Bad Request", "text/plain", "Bad path"},
        {"bad percent", get(at("/%zz")), "400 Bad Request", "text/plain", "Bad path"},
        {"no leading slash", get("index.html"), "400 Bad Request", "text/plain", "Bad path"},
        {"no target", "GET\r\nHost: localhost\r\n\r\n", "400 Bad Request", "text/plain", "Bad path"},
        {"POST", get(at("/"), "POST"), "405 Method Not Allowed", "text/plain", "Only GET and HEAD"},
        {"lower-case get", get(at("/"), "get"), "405 Method Not Allowed", "text/plain", "Only GET and HEAD"},
        {"JPG in capitals", get(at("/PHOTO.JPG")), "200 OK", "image/jpeg", "jpeg bytes"},
        {"gz", get(at("/x.gz")), "200 OK", "application/octet-stream", "gz bytes"},
        {"webmanifest", get(at("/site.webmanifest")), "200 OK", "application/manifest+json", "{}"},
        {"a link to /etc/passwd", get(at("/passwd")), "404 Not Found", "text/html; charset=utf-8", not_found},
        {"a link to a folder outside", get(at("/out/secret.txt")), "404 Not Found", "text/html; charset=utf-8", not_found},
        {"the linked folder itself", get(at("/out")), "404 Not Found", "text/html; charset=utf-8", not_found},
        {"a link to a file outside", get(at("/secret.txt")), "404 Not Found", "text/html; charset=utf-8", not_found},
        {"another host", get(at("/index.html"), "GET", "evil.example"), "403 Forbidden", "text/plain", "Only localhost"},
        {"another host's port", get(at("/"), "GET", "evil.example:5500"), "403 Forbidden", "text/plain", "Only localhost"},
        {"localhost with a port", get(at("/a/b.txt"), "GET", "localhost:5500"), "200 OK", "text/plain; charset=utf-8", "bee"},
        {"the IPv4 loopback", get(at("/a/b.txt"), "GET", "127.0.0.1"), "200 OK", "text/plain; charset=utf-8", "bee"},
        {"the IPv6 loopback", get(at("/a/b.txt"), "GET", "[::1]:1"), "200 OK", "text/plain; charset=utf-8", "bee"},
    };
    for (const Case& c : cases) {
        auto answer = parse_answer(site_test::exchange(port(), c.request));
        // An assertion, because the lines below dereference the answer. The checks after it only
        // record a failure, so one wrong row does not hide the others.
        ASSERT_TRUE(answer.has_value()) << c.name;
        EXPECT_EQ(answer->status, c.status) << c.name;
        EXPECT_EQ(answer->body, c.body) << c.name;
        // A redirect has no body and so no type. Its rows leave `type` empty, and the `continue`
        // keeps them from the checks meant for the other answers.
        if (c.status.starts_with("301")) {
            EXPECT_EQ(answer->headers["Location"], c.location) << c.name;
            EXPECT_EQ(answer->headers["Content-Length"], "0") << c.name;
            // `count` tells an absent header from an empty one, which indexing would not.
            EXPECT_EQ(answer->headers.count("Content-Type"), 0u) << c.name;
            continue;
        }
        EXPECT_EQ(answer->headers["Content-Type"], c.type) << c.name;
        EXPECT_EQ(answer->headers["Cache-Control"], "no-store") << c.name;
        EXPECT_EQ(answer->headers["Connection"], "close") << c.name;
        // The HEAD row expects an empty body but the length of the file, so the comparison below
        // would wrongly ask for "0". The length is checked in
        // `head_gives_the_length_of_the_body_it_leaves_out`.
        if (c.request.starts_with("HEAD")) continue;
        // The length must match the expected body in bytes: `<h1>home</h1>` gives "13".
        EXPECT_EQ(answer->headers["Content-Length"], std::to_string(c.body.size())) << c.name;
    }
}

// Hidden names get the same page as missing files, so an answer does not tell whether such a file
// exists. Each target goes out with both GET and HEAD, which must agree on the status.
TEST_F(SiteServer, hidden_names_are_not_found_and_paths_outside_the_prefix_are_refused) {
    const std::string not_found = "<!doctype html><title>Not found</title><p>Not found in this site's folder.</p>";
    const std::string prefix = server_.prefix;
    // Not const, as the row with the prefix in capitals is added below only when it applies.
    std::vector<std::pair<std::string, std::string>> targets = {
        {".env", at("/.env")},
        {".env.local", at("/.env.local")},
        {"git's config", at("/.git/config")},
        {"git's HEAD", at("/.git/HEAD")},
        {"git's folder", at("/.git/")},
        {"git's folder without its slash", at("/.git")},
        {"an encoded dot", at("/%2egit/HEAD")},
        {"the workspace's folder", at("/.tessaloo/processes.json")},
        {"a hidden file in a folder", at("/docs/.secret")},
        {"a link to .env", at("/env.txt")},
        {"a link to git's folder", at("/gitlink/config")},
        {"an index behind a link to git's folder", at("/gitlink/")},
        {"no prefix", "/index.html"},
        {"the root without the prefix", "/"},
        {"a file at the root without the prefix", "/a/b.txt"},
        {"another prefix", "/" + std::string(prefix.size(), '0') + "/index.html"},
        {"the prefix cut short", "/" + prefix.substr(0, prefix.size() - 1) + "/index.html"},
        {"the prefix twice", "/" + prefix + prefix + "/index.html"},
    };
    std::string upper = prefix;
    // The cast to `unsigned char` is needed because `toupper` is undefined for negative values
    // other than EOF.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A prefix made of digits alone has no capitals. The row would then hold the right prefix and
    // be served, so it is left out.
    if (upper != prefix) targets.emplace_back("the prefix in capitals", "/" + upper + "/index.html");
    for (const auto& [name, target] : targets)
        for (const std::string method : {"GET", "HEAD"}) {
            auto answer = parse_answer(site_test::exchange(port(), get(target, method)));
            ASSERT_TRUE(answer.has_value()) << name;
            // Under the prefix a hidden name is not found; outside it, without
            // the cookie, the client is told to open the site from tessaloo.
            const bool under_prefix = target.starts_with("/" + prefix + "/");
            // The test for the prefix includes the slash after it. "The prefix twice" begins with
            // "/" and the prefix but goes on with another digit, so it counts as outside and
            // expects 403, not 404.
            EXPECT_EQ(answer->status, under_prefix ? "404 Not Found" : "403 Forbidden") << name << " " << method;
            // HEAD is decided first, since its body is empty whichever status it gets.
            EXPECT_EQ(answer->body, method != "GET" ? "" : under_prefix ? not_found : open_from_tessaloo)
                << name << " " << method;
        }
}

// Both servers run at once on the same folder, so prefixes that differ cannot come from the
// folder's path.
TEST(SiteServerPrefix, each_server_has_its_own_random_prefix_that_no_address_shows) {
    const auto folder = make_unique_temp_folder("site-prefix");
    auto first = services::start_static_server(core::path_to_utf8(folder));
    ASSERT_TRUE(first.has_value()) << first.error();
    auto second = services::start_static_server(core::path_to_utf8(folder));
    ASSERT_TRUE(second.has_value()) << second.error();
    for (const services::StaticServer* server : {&*first, &*second}) {
        // Each random byte is written as two lower-case hex digits, hence twice the byte count.
        EXPECT_EQ(server->prefix.size(), 2 * services::kSitePrefixBytes);
        EXPECT_EQ(server->prefix.find_first_not_of("0123456789abcdef"), std::string::npos) << server->prefix;
        const std::string shown = "http://localhost:" + std::to_string(server->port) + "/";
        EXPECT_EQ(services::static_server_address(*server), shown);
        // What the browser's command line carries is a ticket, new each time.
        auto opened = services::static_server_ticket_address(*server);
        // Neither ticket is sent to the server here; only the two addresses are compared.
        auto again = services::static_server_ticket_address(*server);
        ASSERT_TRUE(opened && again);
        EXPECT_TRUE(opened->starts_with(shown) && opened->ends_with("/")) << *opened;
        const std::string ticket = opened->substr(shown.size(), opened->size() - shown.size() - 1);
        EXPECT_EQ(ticket.size(), 2 * services::kSitePrefixBytes);
        EXPECT_EQ(ticket.find_first_not_of("0123456789abcdef"), std::string::npos) << ticket;
        // The prefix stays valid for as long as the server runs, unlike a ticket, so it must not
        // appear in an address that is passed on a command line.
        EXPECT_EQ(opened->find(server->prefix), std::string::npos) << *opened;
        EXPECT_NE(*opened, *again);
    }
    EXPECT_NE(first->prefix, second->prefix);
    services::stop_static_server(*first);
    services::stop_static_server(*second);
    std::filesystem::remove_all(folder);
}

TEST_F(SiteServer, head_gives_the_length_of_the_body_it_leaves_out) {
    auto answer = parse_answer(site_test::exchange(port(), get(at("/app.js"), "HEAD")));
    ASSERT_TRUE(answer.has_value());
    // The script is 19 bytes long, counting its final newline, so a HEAD must say "19" while
    // sending none of them.
    EXPECT_EQ(answer->headers["Content-Length"], std::to_string(std::string("console.log('hi');\n").size()));
    EXPECT_TRUE(answer->body.empty());
}

TEST_F(SiteServer, a_large_file_arrives_whole) {
    auto answer = parse_answer(site_test::exchange(port(), get(at("/big.bin"))));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, "200 OK");
    EXPECT_EQ(answer->headers["Content-Length"], std::to_string(256 * 1024));
    // Compared inside `EXPECT_TRUE`, so that a failure prints a short message and not 256 KiB of
    // bytes twice.
    EXPECT_TRUE(answer->body == big()) << "the bytes differ";
}

TEST_F(SiteServer, a_head_too_large_is_refused) {
    // The 20000 bytes of one header value take the head past the server's limit. In the first
    // request no blank line ever comes, so its 431 has to rest on the size alone.
    const std::string start = "GET " + at("/") + " HTTP/1.1\r\nHost: localhost\r\nX-Long: " + std::string(20000, 'x');
    // Without the blank line that ends a head, and with it past the limit.
    for (const std::string& request : {start, start + "\r\n\r\n"}) {
        auto answer = parse_answer(site_test::exchange(port(), request));
        ASSERT_TRUE(answer.has_value()) << request.size();
        EXPECT_EQ(answer->status, "431 Request Header Fields Too Large") << request.size();
        EXPECT_EQ(answer->headers["Content-Length"], "0");
        EXPECT_EQ(answer->headers["Content-Type"], "text/plain");
    }
}

TEST_F(SiteServer, a_head_sent_in_pieces_is_read_whole) {
    auto stream = plat::connect_loopback(port(), std::chrono::seconds(5));
    ASSERT_TRUE(stream.has_value()) << stream.error();
    // Without this the system may join the single-byte writes below into larger segments, and the
    // server would see fewer pieces.
    stream->set_no_delay();
    // Bounds the wait, so that a server that never answers fails the test and does not hang it.
    stream->set_receive_timeout(std::chrono::seconds(30));
    const std::string request = get(at("/a/b.txt"));
    for (char c : request) ASSERT_TRUE(stream->write_all(std::string(1, c)));
    // Reading to the end works because the server closes the connection after its answer. A failed
    // read becomes an empty text.
    auto answer = parse_answer(stream->read_to_end(1 << 20).value_or(""));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->body, "bee");
}

TEST_F(SiteServer, curl_gets_files_and_follows_the_folder_redirect) {
    const std::string base = "http://127.0.0.1:" + std::to_string(port());
    auto page = site_test::run_curl({"-s", "-S", base + at("/index.html")});
    // The first call decides whether curl is there. The later ones assert a result, since by then
    // it is known to be installed.
    if (!page) GTEST_SKIP() << "curl is not installed";
    EXPECT_EQ(page->exit_code, 0);
    EXPECT_EQ(page->output, "<h1>home</h1>");
    // The redirect's Location is a path without a host, so curl resolves it against the address it
    // asked and stays on this server.
    auto followed = site_test::run_curl({"-s", "-S", "-L", base + at("/docs")});
    ASSERT_TRUE(followed.has_value());
    EXPECT_EQ(followed->output, "<p>docs</p>");
    auto big_file = site_test::run_curl({"-s", "-S", base + at("/big.bin")});
    ASSERT_TRUE(big_file.has_value());
    EXPECT_TRUE(big_file->output == big()) << "the bytes differ";
    auto by_name = site_test::run_curl({"-s", "-S", "http://localhost:" + std::to_string(port()) + at("/a/b.txt")});
    ASSERT_TRUE(by_name.has_value());
    EXPECT_EQ(by_name->output, "bee");
    // The connection still goes to the loopback address and only the Host header differs, so the
    // refusal rests on that header. `-i` puts the head into the output, which lets the status line
    // and the body be checked together.
    auto other_host = site_test::run_curl({"-s", "-S", "-i", "-H", "Host: evil.example", base + at("/index.html")});
    ASSERT_TRUE(other_host.has_value());
    EXPECT_TRUE(other_host->output.starts_with("HTTP/1.1 403 Forbidden\r\n")) << other_host->output;
    EXPECT_TRUE(other_host->output.ends_with("\r\n\r\nOnly localhost")) << other_host->output;
    auto head = site_test::run_curl({"-s", "-S", "-I", base + at("/app.js")});
    ASSERT_TRUE(head.has_value());
    EXPECT_NE(head->output.find("Content-Type: text/javascript; charset=utf-8\r\n"), std::string::npos) << head->output;
}

TEST(SiteServerPorts, takes_the_first_free_site_port_else_one_the_system_chooses) {
    const auto folder = make_unique_temp_folder("site-ports");
    // Every port of the range that this test can hold, so that others'
    // servers cannot take the one it frees.
    std::map<std::uint16_t, plat::TcpListener> held;
    for (int i = 0; i < services::kSitePortCount; ++i) {
        auto port = static_cast<std::uint16_t>(services::kFirstSitePort + i);
        if (auto listener = plat::TcpListener::open(port)) held.emplace(port, std::move(*listener));
    }
    auto chosen = services::start_static_server(core::path_to_utf8(folder));
    ASSERT_TRUE(chosen.has_value()) << chosen.error();
    // Each port of the range is now held here or was already taken, so the server has to fall back
    // to a port outside it.
    EXPECT_TRUE(chosen->port < services::kFirstSitePort ||
                chosen->port >= services::kFirstSitePort + services::kSitePortCount)
        << chosen->port;
    services::stop_static_server(*chosen);

    // Freed: the third port held, with two lower ones still taken (earlier
    // servers' closed connections may keep yet others from binding).
    if (held.size() < 3) GTEST_SKIP() << "other programs use the site ports";
    // If F, F+1 and F+2 are held, F+2 is freed and is the only pick allowed among them. If another
    // program had F+1, the map starts F, F+2, F+3, so F+3 is freed and F+1 is allowed too, should
    // it have become free.
    const std::uint16_t freed = std::next(held.begin(), 2)->first;
    held.erase(freed);
    auto next = services::start_static_server(core::path_to_utf8(folder));
    ASSERT_TRUE(next.has_value()) << next.error();
    // A lower port that another program held a moment ago may be free by now,
    // so the server's pick is the freed port or one below it, never one held.
    EXPECT_LE(next->port, freed);
    EXPECT_GE(next->port, services::kFirstSitePort);
    EXPECT_FALSE(held.contains(next->port)) << next->port;
    services::stop_static_server(*next);
    std::filesystem::remove_all(folder);
}

TEST(SiteServerStop, the_port_closes_once_stopped) {
    const auto folder = make_unique_temp_folder("site-stop");
    auto server = services::start_static_server(core::path_to_utf8(folder));
    ASSERT_TRUE(server.has_value()) << server.error();
    auto answer = parse_answer(site_test::exchange(server->port, get("/" + server->prefix + "/")));
    ASSERT_TRUE(answer.has_value());
    // The folder is empty, so even its root has no index. The 404 shows that the server was
    // answering before it was stopped.
    EXPECT_EQ(answer->status, "404 Not Found");
    services::stop_static_server(*server);
    // The accept thread closes the listener on its own time: wait for it.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool closed = false;
    // A probe that connects means the port is still open. The time limit only turns a listener
    // that never closes into a failure.
    while (!closed && std::chrono::steady_clock::now() < limit) {
        auto probe = plat::connect_loopback(server->port, std::chrono::seconds(1));
        closed = !probe.has_value();
        if (!closed) std::this_thread::yield();
    }
    EXPECT_TRUE(closed);
    std::filesystem::remove_all(folder);
}

namespace {

// Puts an unrelated cookie first, so that the server must find its own within the list and not
// just read the start of the header.
std::string with_cookie(const std::string& target, const std::string& cookie, const std::string& method = "GET") {
    return method + " " + target + " HTTP/1.1\r\nHost: localhost\r\nCookie: other=1; " + cookie + "\r\n\r\n";
}

}  // namespace

TEST_F(SiteServer, a_browsers_ticket_is_swapped_once_for_a_cookie_that_serves_the_same_paths) {
    const std::string shown = services::static_server_address(server_);
    auto ticket_path = [&] {
        auto address = services::static_server_ticket_address(server_);
        EXPECT_TRUE(address);
        return address ? address->substr(shown.size() - 1) : std::string("/");
    };
    // The ticket's first GET is sent on to the same path without it, with the cookie.
    const std::string ticket = ticket_path();
    auto swapped = parse_answer(site_test::exchange(port(), get(ticket + "docs/")));
    ASSERT_TRUE(swapped.has_value());
    EXPECT_EQ(swapped->status, "303 See Other");
    // The path is sent on with neither ticket nor prefix, because the cookie opens the site at its
    // root.
    EXPECT_EQ(swapped->headers["Location"], "/docs/");
    const std::string set_cookie = swapped->headers["Set-Cookie"];
    EXPECT_NE(set_cookie.find("HttpOnly"), std::string::npos) << set_cookie;
    EXPECT_NE(set_cookie.find("Path=/"), std::string::npos) << set_cookie;
    // Drops the attributes after the first semicolon and keeps the name and value, which is all
    // that a client sends back.
    const std::string cookie = set_cookie.substr(0, set_cookie.find(';'));
    EXPECT_EQ(cookie.find(server_.prefix), std::string::npos) << "the cookie is not the prefix";

    // Then the ticket alone is refused, and the cookie serves the site at its root.
    const std::string not_found = "<!doctype html><title>Not found</title><p>Not found in this site's folder.</p>";
    const std::string refused = open_from_tessaloo;
    // These rows must run after the swap above, which used up the ticket and gave the cookie. The
    // wrong cookie keeps the real name and changes only the value, so it is the value that is
    // refused.
    const struct {
        std::string name, request, status, body;
    } cases[] = {
        {"the ticket again", get(ticket + "docs/"), "403 Forbidden", refused},
        {"the ticket's root again", get(ticket), "403 Forbidden", refused},
        {"the root without the cookie", get("/"), "403 Forbidden", refused},
        {"a wrong cookie", with_cookie("/", cookie.substr(0, cookie.find('=') + 1) + std::string(32, '0')), "403 Forbidden",
         refused},
        {"the root with the cookie", with_cookie("/", cookie), "200 OK", "<h1>home</h1>"},
        {"a folder with the cookie", with_cookie("/docs/", cookie), "200 OK", "<p>docs</p>"},
        {"a relative link's file", with_cookie("/a/b.txt", cookie), "200 OK", "bee"},
        {"a dot-file with the cookie", with_cookie("/.env", cookie), "404 Not Found", not_found},
        {"git's config with the cookie", with_cookie("/.git/config", cookie), "404 Not Found", not_found},
        {"a link to .env with the cookie", with_cookie("/env.txt", cookie), "404 Not Found", not_found},
    };
    for (const auto& c : cases) {
        auto answer = parse_answer(site_test::exchange(port(), c.request));
        ASSERT_TRUE(answer.has_value()) << c.name;
        EXPECT_EQ(answer->status, c.status) << c.name;
        EXPECT_EQ(answer->body, c.body) << c.name;
    }
    // The folder redirect follows the way in: with the cookie it names `/docs/`, while under the
    // prefix it names the prefixed path.
    auto folder = parse_answer(site_test::exchange(port(), with_cookie("/docs", cookie)));
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(folder->headers["Location"], "/docs/");

    // A HEAD leaves a ticket for the GET; a newer ticket ends an older one untaken.
    const std::string older = ticket_path();
    const std::string newer = ticket_path();
    EXPECT_EQ(parse_answer(site_test::exchange(port(), get(older)))->status, "403 Forbidden");
    // The HEAD is refused without using up the ticket, as the GET that follows with the same one
    // still succeeds.
    EXPECT_EQ(parse_answer(site_test::exchange(port(), get(newer, "HEAD")))->status, "403 Forbidden");
    // The ticket's path already ends with a slash, so this sends two in a row. Left as they are,
    // `//evil.example/x` in a Location would be read as a host, so the leading slashes must come
    // out as one.
    auto taken = parse_answer(site_test::exchange(port(), get(newer + "/evil.example/x")));
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->status, "303 See Other");
    EXPECT_EQ(taken->headers["Location"], "/evil.example/x") << "never a path that names another host";
}

TEST_F(SiteServer, curl_follows_the_ticket_with_its_cookie_and_reads_the_page) {
    const auto jar = make_unique_temp_folder("site-cookies") / "jar.txt";
    auto address = services::static_server_ticket_address(server_);
    ASSERT_TRUE(address);
    // `-b` turns on curl's cookie handling and `-c` saves what it receives, so the cookie set by
    // the 303 goes along with the request that `-L` makes next.
    auto page = site_test::run_curl({"-s", "-L", "-c", core::path_to_utf8(jar), "-b", core::path_to_utf8(jar), *address + "docs/"});
    if (!page) GTEST_SKIP() << "curl is not installed";
    EXPECT_EQ(page->exit_code, 0);
    EXPECT_EQ(page->output, "<p>docs</p>");
    // The same address again, now without the jar: its ticket was taken by the first call, so only
    // the 403 is left.
    auto again = site_test::run_curl({"-s", "-o", "/dev/null", "-w", "%{http_code}", *address});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->output, "403");
    std::filesystem::remove_all(jar.parent_path());
}

namespace {

// A file that cannot be opened gives an empty string, so callers see missing text and not an
// error.
std::string read_whole(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The address the handing page forwards the browser to.
std::string forwarded(const std::string& page) {
    const std::string text = read_whole(page);
    const std::string mark = "content=\"0;url=";
    const std::size_t at = text.find(mark);
    // An empty result fails the caller's check that the address starts with the shown one.
    if (at == std::string::npos) return {};
    const std::size_t from = at + mark.size();
    return text.substr(from, text.find('"', from) - from);
}

}  // namespace

TEST_F(SiteServer, the_page_that_hands_over_the_ticket_is_the_owners_alone_and_goes_once_it_is_taken) {
    const auto runtime = make_unique_temp_folder("site-runtime");
    auto page = services::write_handoff_page(server_, core::path_to_utf8(runtime));
    ASSERT_TRUE(page.has_value()) << page.error();
    EXPECT_EQ(std::filesystem::path(*page).parent_path(), runtime);
    // Compared for equality, so any further bit, such as group read, fails the test.
    EXPECT_EQ(std::filesystem::status(*page).permissions() & std::filesystem::perms::mask,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string address = forwarded(*page);
    const std::string shown = services::static_server_address(server_);
    // The length leaves room for the shown address, one ticket and its closing slash, and nothing
    // else.
    ASSERT_TRUE(address.starts_with(shown) && address.size() == shown.size() + 2 * services::kSitePrefixBytes + 1)
        << address;

    // A request that is not the ticket leaves the page for the browser.
    EXPECT_EQ(parse_answer(site_test::exchange(port(), get("/")))->status, "403 Forbidden");
    EXPECT_TRUE(std::filesystem::exists(*page));
    auto taken = parse_answer(site_test::exchange(port(), get(address.substr(shown.size() - 1))));
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->status, "303 See Other");
    // Checked at once, without polling: the page has to be gone by the time the ticket's answer
    // has arrived.
    EXPECT_FALSE(std::filesystem::exists(*page)) << "the page stays once its ticket is taken";

    // A page whose ticket nobody takes goes at the end of its life.
    auto unused = services::write_handoff_page(server_, core::path_to_utf8(runtime), std::chrono::milliseconds(50));
    ASSERT_TRUE(unused.has_value()) << unused.error();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The page is removed in the background some time after its 50 ms, so this polls. The 20
    // seconds only bound the wait on a slow machine.
    while (std::filesystem::exists(*unused) && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(std::filesystem::exists(*unused)) << "the page outlives its life";
    std::filesystem::remove_all(runtime);
}

TEST_F(SiteServer, another_local_user_can_neither_read_the_page_nor_enter_without_the_cookie) {
    auto other = other_local_user();
    if (!other) GTEST_SKIP() << other.error();
    // A runtime folder others may enter, so that the page's own mode is what keeps them out.
    const auto runtime = make_unique_temp_folder("site-runtime-shared");
    std::filesystem::permissions(runtime, std::filesystem::perms(0755));
    auto page = services::write_handoff_page(server_, core::path_to_utf8(runtime));
    ASSERT_TRUE(page.has_value()) << page.error();
    EXPECT_NE(run_as_other_user(*other, "cat '" + *page + "' >/dev/null 2>&1"), 0) << "the other user read the ticket";
    // Reading would also fail if the folder could not be reached. This rules that out, so the
    // refusal above comes from the page's own mode.
    ASSERT_EQ(run_as_other_user(*other, "test -d '" + runtime.string() + "'"), 0) << "the other user cannot reach the folder";
    // What they can reach is the shown address, which refuses them with the way in.
    const std::string shown = services::static_server_address(server_);
    if (std::system("command -v curl >/dev/null 2>&1") != 0) GTEST_SKIP() << "curl is not installed";
    const std::string out = (runtime / "answer").string();
    // Opened for writing only now, after the read check, so that the other user's curl can create
    // its answer file here.
    std::filesystem::permissions(runtime, std::filesystem::perms(0777));
    // `-o` sends the body to the file and `-w` prints just the status, so the pipe carries only
    // the code. The command's result is that of `grep`, which is 0 only when a whole line is 403.
    ASSERT_EQ(run_as_other_user(*other, "curl -s -o '" + out + "' -w '%{http_code}' --max-time 5 " + shown +
                                            " | grep -qx 403"),
              0);
    EXPECT_NE(read_whole(out).find("Open the site from tessaloo's Preview button."), std::string::npos)
        << read_whole(out);
    std::filesystem::remove_all(runtime);
}
