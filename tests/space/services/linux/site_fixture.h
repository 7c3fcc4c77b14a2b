/*
 * Supports tests that compare what the site server sends with files whose contents are known. A
 * suite built on the fixture first fills two temporary folders, one served and one outside it,
 * then starts the server, and its tests share both until teardown. A test usually puts a path
 * under the server's prefix, turns it into request text, sends that over a new loopback connection
 * and splits the reply into status, headers and body. Curl runs take a separate path that returns
 * only output and an exit code.
 */
#pragma once
// A site folder served by a real server, and clients that talk to it over
// raw sockets or through curl.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/path.h"
#include "plat/captured.h"
#include "plat/launch.h"
#include "plat/loopback.h"
#include "plat/search_path.h"
#include "space/services/site.h"
#include "tests/core/temp_folder.h"

namespace site_test {

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The standard fixes the sequence mt19937 yields for a seed, so equal arguments give equal bytes
// on every call. A test can thus rebuild expected content instead of reading it back from disk.
inline std::string random_bytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xff);
    return bytes;
}

// One answer as it came over the wire.
struct Answer {
    std::string status;  // "200 OK"
    // Names keep the case they were sent in, so lookups are case-sensitive, and a repeated header
    // keeps its last value.
    std::map<std::string, std::string> headers;
    std::string body;
    std::string raw;
};

// Gives nothing unless the text starts as HTTP/1.1 and has the blank line ending the head.
// Content-Length is not compared with the body, so a reply cut short in its body still parses;
// callers must check the body themselves.
inline std::optional<Answer> parse_answer(const std::string& raw) {
    std::size_t blank = raw.find("\r\n\r\n");
    if (!raw.starts_with("HTTP/1.1 ") || blank == std::string::npos) return std::nullopt;
    Answer answer;
    answer.raw = raw;
    std::string head = raw.substr(0, blank);
    std::size_t line_end = head.find("\r\n");
    // The prefix "HTTP/1.1 " is 9 characters. In "HTTP/1.1 200 OK\r\nA: b" the line ends at 15, so
    // 6 characters from 9 give "200 OK".
    answer.status = head.substr(9, line_end == std::string::npos ? std::string::npos : line_end - 9);
    // The head excludes the final blank line, so its last header has no line break after it; the
    // failed search then ends the loop once that header is stored.
    while (line_end != std::string::npos) {
        std::size_t start = line_end + 2;
        line_end = head.find("\r\n", start);
        std::string line = head.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
        std::size_t colon = line.find(": ");
        if (colon != std::string::npos) answer.headers[line.substr(0, colon)] = line.substr(colon + 2);
    }
    answer.body = raw.substr(blank + 4);
    return answer;
}

// Sends `bytes` and reads until the server closes.
inline std::string exchange(std::uint16_t port, const std::string& bytes) {
    auto stream = plat::connect_loopback(port, std::chrono::seconds(5));
    // Failures come back as plain text that parse_answer rejects, so they surface in a test as a
    // missing answer.
    if (!stream) return "connect failed: " + stream.error();
    stream->set_receive_timeout(std::chrono::seconds(30));
    stream->write_all(bytes);
    return stream->read_to_end(64 << 20).value_or("read failed");
}

// The target goes in exactly as given, with no escaping, so a test controls the bytes of the
// request line.
inline std::string get(const std::string& target, const std::string& method = "GET",
                       const std::string& host = "localhost") {
    return method + " " + target + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
}

// curl's output and exit code; nothing when curl is not installed.
struct CurlRun {
    std::string output;
    int exit_code = -1;
};
inline std::optional<CurlRun> run_curl(std::vector<std::string> args) {
    auto curl = plat::find_program_on_path("curl");
    if (!curl) return std::nullopt;
    plat::CapturePlan plan;
    plan.program = *curl;
    plan.args = std::move(args);
    // A request to the loopback server answers at once; this only ends one that hangs.
    auto done = plat::run_captured(plan, std::chrono::minutes(1));
    // A run that could not be carried out looks the same to the caller as curl not being found.
    if (!done) return std::nullopt;
    // A timed-out run reports -1, whatever exit code was captured with it.
    return CurlRun{std::move(done->output), done->timed_out ? -1 : done->exit_code};
}

// A folder of files for the tests below, and the server of it.
class SiteFixture : public ::testing::Test {
protected:
    // Runs once per suite, so a test that changes these files changes them for the tests after it.
    static void SetUpTestSuite() {
        folder_ = make_unique_temp_folder("site-served");
        outside_ = make_unique_temp_folder("site-outside");
        write_bytes(folder_ / "index.html", "<h1>home</h1>");
        write_bytes(folder_ / "app.js", "console.log('hi');\n");
        write_bytes(folder_ / "docs" / "index.html", "<p>docs</p>");
        std::filesystem::create_directories(folder_ / "empty");
        write_bytes(folder_ / "a" / "b.txt", "bee");
        write_bytes(folder_ / "PHOTO.JPG", "jpeg bytes");
        write_bytes(folder_ / "x.gz", "gz bytes");
        write_bytes(folder_ / "site.webmanifest", "{}");
        // Size and seed must match those in big(), which rebuilds this content for comparison.
        write_bytes(folder_ / "big.bin", random_bytes(256 * 1024, 7));
        write_bytes(outside_ / "secret.txt", "secret");
        std::filesystem::create_symlink("/etc/passwd", folder_ / "passwd");
        std::filesystem::create_directory_symlink(outside_, folder_ / "out");
        std::filesystem::create_symlink(outside_ / "secret.txt", folder_ / "secret.txt");
        // A relative link target resolves from the link's own folder, so this one stays inside the
        // site, unlike the three links above.
        std::filesystem::create_symlink("a/b.txt", folder_ / "bee.txt");
        // What a project folder served as a site holds and must never give out.
        write_bytes(folder_ / ".env", "TOKEN=secret");
        write_bytes(folder_ / ".env.local", "TOKEN=secret");
        write_bytes(folder_ / ".git" / "config", "[core]");
        write_bytes(folder_ / ".git" / "HEAD", "ref: refs/heads/main");
        // Gives the hidden folder an index page, so a request for the folder itself also has
        // something to find.
        write_bytes(folder_ / ".git" / "index.html", "<p>in git</p>");
        write_bytes(folder_ / ".tessaloo" / "processes.json", "{}");
        write_bytes(folder_ / "docs" / ".secret", "secret");
        // These two links have ordinary names but lead to dot-named entries, so a check of the
        // requested name alone would not catch them.
        std::filesystem::create_symlink(".env", folder_ / "env.txt");
        std::filesystem::create_directory_symlink(".git", folder_ / "gitlink");
        auto started = services::start_static_server(core::path_to_utf8(folder_));
        ASSERT_TRUE(started.has_value()) << started.error();
        server_ = *started;
    }
    static void TearDownTestSuite() {
        services::stop_static_server(server_);
        // remove_all deletes symlinks without following them, so the link targets survive and the
        // outside folder needs its own removal.
        std::filesystem::remove_all(folder_);
        std::filesystem::remove_all(outside_);
    }
    static std::uint16_t port() { return server_.port; }
    // `path` (starting with "/") under the server's prefix.
    static std::string at(const std::string& path) { return "/" + server_.prefix + path; }
    static std::string big() { return random_bytes(256 * 1024, 7); }

    static inline std::filesystem::path folder_, outside_;
    static inline services::StaticServer server_;
};

}  // namespace site_test
