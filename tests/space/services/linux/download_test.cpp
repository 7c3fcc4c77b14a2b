// Downloads with the real curl from our own site server: a verified file or
// nothing at the destination, and no curl left behind.
#include "space/services/download.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <thread>

#include "core/sha256.h"
#include "plat/paths.h"
#include "tests/space/services/linux/site_fixture.h"

namespace {

// With an error code the look never throws for a file system error: a path that can't be examined
// counts as not there.
bool file_exists(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

// Whether a process whose command line holds `text` is running.
bool process_with_argument(const std::string& text) {
    std::error_code ignored;
    // When /proc can't be opened the iterator starts at its end, so the loop is skipped and the
    // answer is false.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        // Entries of /proc that aren't processes have no cmdline below them, so the open fails,
        // the line stays empty and nothing matches. In a process's cmdline the arguments are
        // parted by zero bytes, so `text` has to lie within one argument to be found.
        std::ifstream file(entry.path() / "cmdline", std::ios::binary);
        std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

// Keeps the progress reports of one download, in the order they came.
struct Progress {
    std::vector<services::DownloadProgress> reports;
    // The returned function holds `this`, so the Progress has to stay in place until the download
    // it is given to has returned.
    services::DownloadProgressReport report() {
        return [this](const services::DownloadProgress& progress) { reports.push_back(progress); };
    }
    bool checked() const {
        return std::any_of(reports.begin(), reports.end(), [](const auto& r) {
            return r.stage == services::DownloadProgress::Stage::Checking;
        });
    }
};

}  // namespace

class Download : public site_test::SiteFixture {
protected:
    void SetUp() override {
        // A skip leaves SetUp here, but gtest still runs TearDown: target_folder_ is then empty,
        // which TearDown checks before it removes anything.
        if (!plat::find_program_on_path("curl")) GTEST_SKIP() << "curl is not installed";
        target_folder_ = make_unique_temp_folder("download");
    }
    void TearDown() override {
        if (!target_folder_.empty()) std::filesystem::remove_all(target_folder_);
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port()) + at(path);
    }
    // Nothing in the fixture makes the folder "deeper", so a download that succeeds has had to
    // make it.
    std::filesystem::path target(const std::string& name) const { return target_folder_ / "deeper" / name; }

    std::filesystem::path target_folder_;
    // One flag serves every download of a test and isn't reset between them. Each test has a
    // fixture of its own, so a cancel doesn't carry over to the next.
    std::atomic<bool> cancel_{false};
};

TEST_F(Download, keeps_a_file_whose_digest_matches_in_any_case) {
    const std::string digest = core::sha256_hex(big());
    std::string upper = digest;
    // toupper is undefined for a negative char, hence the step through unsigned char.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& expected : {digest, upper}) {
        // The digest as made goes to big-1.bin and the upper-case one to big-0.bin, so the second
        // round can't pass on the file of the first.
        const auto path = target("big-" + std::to_string(expected == digest) + ".bin");
        Progress progress;
        auto done = services::download_with_curl(url("/big.bin"), core::path_to_utf8(path), 256 * 1024, expected,
                                                 cancel_, progress.report());
        ASSERT_TRUE(done.has_value()) << done.error();
        std::ifstream file(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Comparing inside EXPECT_TRUE keeps a failure from printing both bodies in full.
        EXPECT_TRUE(bytes == big()) << "the bytes differ";
        EXPECT_TRUE(progress.checked());
        for (const auto& report : progress.reports) EXPECT_LE(report.fraction, 1.0f);
    }
}

TEST_F(Download, deletes_a_file_whose_digest_does_not_match) {
    const std::string wrong = core::sha256_hex("something else");
    // Three digests that must all fail alike: a well-formed one of other content, an empty one,
    // which must not mean "don't check", and the right one without its first digit, so 63 digits
    // in place of 64.
    for (const std::string& expected : {wrong, std::string(), core::sha256_hex(big()).substr(1)}) {
        const auto path = target("big.bin");
        auto done = services::download_with_curl(url("/big.bin"), core::path_to_utf8(path), 0, expected, cancel_, {});
        ASSERT_FALSE(done.has_value());
        EXPECT_EQ(done.error(), "The download didn't match its checksum, so it was deleted. Try again.");
        EXPECT_FALSE(file_exists(path));
    }
}

TEST_F(Download, a_missing_file_says_what_curl_said_and_leaves_nothing) {
    const auto path = target("missing.bin");
    // An older file is put at the destination first, so the last check shows that a failed
    // download removes it, not merely that none was made.
    site_test::write_bytes(path, "an older file");
    auto done = services::download_with_curl(url("/missing.bin"), core::path_to_utf8(path), 10,
                                             core::sha256_hex(""), cancel_, {});
    ASSERT_FALSE(done.has_value());
    EXPECT_TRUE(done.error().starts_with("The download failed (")) << done.error();
    // The status has to come through from curl's own message, while the program name curl puts
    // before it must be gone.
    EXPECT_NE(done.error().find("404"), std::string::npos) << done.error();
    EXPECT_EQ(done.error().find("curl: "), std::string::npos) << done.error();
    EXPECT_TRUE(done.error().ends_with("). Check the connection and try again.")) << done.error();
    EXPECT_FALSE(file_exists(path));
}

TEST_F(Download, a_closed_port_fails_and_leaves_nothing) {
    std::uint16_t closed = 0;
    {
        // Port 0 lets the system choose a free port. The listener closes at the end of this block,
        // so the connection below finds nobody listening on that port.
        auto listener = plat::TcpListener::open(0);
        ASSERT_TRUE(listener.has_value());
        closed = listener->port();
    }
    const auto path = target("closed.bin");
    auto done = services::download_with_curl("http://127.0.0.1:" + std::to_string(closed) + "/x",
                                             core::path_to_utf8(path), 10, core::sha256_hex(""), cancel_, {});
    ASSERT_FALSE(done.has_value());
    EXPECT_TRUE(done.error().starts_with("The download failed (")) << done.error();
    EXPECT_FALSE(file_exists(path));
}

TEST_F(Download, a_curl_that_fails_silently_gives_no_answer) {
    // A stand-in curl first on PATH that fails without a word.
    const auto bin = target_folder_ / "bin";
    site_test::write_bytes(bin / "curl", "#!/bin/sh\nexit 7\n");
    std::filesystem::permissions(bin / "curl", std::filesystem::perms::owner_all);
    // PATH is copied into a string before it is set, since the pointer getenv returns may not
    // survive the change.
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    plat::set_env("PATH", (core::path_to_utf8(bin) + ":" + old_path).c_str());
    const auto path = target("silent.bin");
    auto done = services::download_with_curl(url("/big.bin"), core::path_to_utf8(path), 10, core::sha256_hex(""),
                                             cancel_, {});
    plat::set_env("PATH", old_path.c_str());
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error(), "The download failed (no answer). Check the connection and try again.");
    EXPECT_FALSE(file_exists(path));
}

TEST_F(Download, only_web_addresses_reach_curl) {
    // curl would take the first for an option and the second for a local file to read. Both have
    // to be refused before a transfer begins, which the "could not start" wording shows.
    for (const std::string& address : {std::string("-o/tmp/x"), std::string("file:///etc/passwd")}) {
        const auto path = target("refused.bin");
        auto done = services::download_with_curl(address, core::path_to_utf8(path), 0, "", cancel_, {});
        ASSERT_FALSE(done.has_value());
        EXPECT_TRUE(done.error().starts_with("The download could not start: ")) << done.error();
        EXPECT_FALSE(file_exists(path));
    }
}

TEST_F(Download, a_cancel_during_the_transfer_ends_curl_and_leaves_no_file) {
    // A server that sends part of a long body, then nothing more.
    auto listener = plat::TcpListener::open(0);
    ASSERT_TRUE(listener.has_value()) << listener.error();
    std::thread trickle([&] {
        auto client = listener->accept();
        if (!client) return;
        // 262144 bytes of the 100000000 promised, about 0.26%: enough for progress above zero, yet
        // the transfer can't finish by itself.
        client->write_all("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n" + std::string(256 * 1024, 'x'));
        std::string ignored;
        // Until curl goes away.
        while (client->receive_until(ignored, std::chrono::steady_clock::now() + std::chrono::seconds(60)) ==
               plat::TcpStream::Received::Data) {
        }
    });
    const auto path = target("cancelled.bin");
    const std::string path_text = core::path_to_utf8(path);
    bool saw_curl = false;
    auto done = services::download_with_curl(
        "http://127.0.0.1:" + std::to_string(listener->port()) + "/slow", path_text, 100000000,
        core::sha256_hex(""), cancel_, [&](const services::DownloadProgress& progress) {
            // Cancel once bytes have arrived, with curl still running.
            if (progress.fraction > 0 && !cancel_) {
                // Looked for before the cancel, as curl may be gone right after it. The
                // destination path serves as the mark, being one of curl's arguments. This also
                // proves that the search can find curl, without which the last check of the test
                // would mean nothing.
                saw_curl = process_with_argument(path_text);
                cancel_ = true;
            }
        });
    // Joined before any ASSERT, because returning with the thread still joinable would end the
    // whole program. The join comes back once curl's end of the connection closes and
    // receive_until stops giving data.
    trickle.join();
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error(), "Cancelled.");
    EXPECT_TRUE(saw_curl);
    EXPECT_FALSE(file_exists(path));
    // There is no polling here: curl has to be gone by the time the download returns.
    EXPECT_FALSE(process_with_argument(path_text));
}
