// Installs the DB editor program with the real curl from a server on
// loopback: a download with the expected digest is put in place, any other
// leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/path.h"
#include "core/sha256.h"
#include "plat/paths.h"
#include "plat/search_path.h"
#include "space/db/editor.h"
#include "space/services/site.h"
#include "tests/core/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Makes the missing parent folders first, because an ofstream creates no directories and would
// write nothing. Binary mode keeps the bytes exactly those that the digest is taken over.
void write_bytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class EditorDownload : public ::testing::Test {
protected:
    // GTEST_SKIP returns from here at once, but gtest still runs TearDown. So running_ is set
    // last, and TearDown stops the server only when one was started.
    void SetUp() override {
        if (!plat::find_program_on_path("curl")) GTEST_SKIP() << "curl is not installed";
        served_ = make_unique_temp_folder("tessaloo-db-served");
        local_ = make_unique_temp_folder("tessaloo-db-local");
        write_bytes(served_ / "db" / "0.1.1" / "tessaloo-db.exe", program_);
        auto started = services::start_static_server(core::path_to_utf8(served_));
        ASSERT_TRUE(started) << started.error();
        server_ = *started;
        running_ = true;
    }
    void TearDown() override {
        if (running_) services::stop_static_server(server_);
        fs::remove_all(served_);
        fs::remove_all(local_);
    }
    // The {version} part stays in the address for the installer to fill in. The file is served
    // under 0.1.1, so the download succeeds only when that version is put there.
    std::string address() const {
        return "http://127.0.0.1:" + std::to_string(server_.port) + "/" + server_.prefix + "/db/{version}/tessaloo-db.exe";
    }
    // The reports go into a local vector captured by reference, so they must all arrive before
    // install_db_editor returns. The tests take the last one as the outcome.
    std::vector<db::EditorJobOutcome> install(const std::string& sha256) {
        std::vector<db::EditorJobOutcome> reports;
        db::install_db_editor(core::path_to_utf8(local_), {address(), sha256}, cancel_,
                              [&](db::EditorJobOutcome o) { reports.push_back(std::move(o)); });
        return reports;
    }
    // The served file is named .exe on all platforms, while the installed one carries the
    // platform's own program name.
    fs::path installed() const { return local_ / "db" / "0.1.1" / plat::program_file_name("tessaloo-db"); }

    const std::string program_ = "#!/bin/sh\necho the helper\n";
    fs::path served_, local_;
    services::StaticServer server_;
    bool running_ = false;
    std::atomic<bool> cancel_{false};
};

}  // namespace

TEST_F(EditorDownload, a_good_digest_installs_and_a_second_install_replaces_it_whole) {
    // A file planted in the version's folder shows whether an install replaces that folder or
    // writes into it.
    write_bytes(local_ / "db" / "0.1.1" / "left-over.txt", "old");
    auto reports = install(core::sha256_hex(program_));
    ASSERT_FALSE(reports.empty());
    // std::get on the wrong alternative throws, so the message asks for the error only after
    // checking that the outcome is a failure.
    ASSERT_TRUE(std::holds_alternative<db::EditorInstalled>(reports.back()))
        << (std::holds_alternative<db::EditorFailed>(reports.back()) ? std::get<db::EditorFailed>(reports.back()).error
                                                                      : "");
    EXPECT_EQ(std::get<db::EditorInstalled>(reports.back()).version, "0.1.1");
    ASSERT_TRUE(std::holds_alternative<db::EditorProgress>(reports.front()));
    EXPECT_EQ(read_bytes(installed()), program_);
    EXPECT_FALSE(fs::exists(local_ / "db" / "0.1.1" / "left-over.txt")) << "the old folder is replaced whole";
    EXPECT_EQ(db::installed_db_editor(core::path_to_utf8(local_)), core::path_to_utf8(installed()));
    EXPECT_FALSE(fs::exists(local_ / "db" / ".0.1.1.part"));
    EXPECT_FALSE(fs::exists(local_ / "db" / ".0.1.1.tmp"));
    EXPECT_TRUE(db::remove_db_editor(core::path_to_utf8(local_)));
    // Removal takes the db folder itself away, not just the version inside it.
    EXPECT_FALSE(fs::exists(local_ / "db"));
    EXPECT_EQ(db::installed_db_editor(core::path_to_utf8(local_)), std::nullopt);
}

TEST_F(EditorDownload, a_wrong_digest_places_nothing) {
    // Sixty-four hex digits are the length of a SHA-256 digest, so the refusal comes from
    // comparing it with the download and not from its form.
    auto reports = install(std::string(64, '0'));
    ASSERT_FALSE(reports.empty());
    ASSERT_TRUE(std::holds_alternative<db::EditorFailed>(reports.back()));
    EXPECT_EQ(std::get<db::EditorFailed>(reports.back()).error, db::damaged_text);
    EXPECT_FALSE(fs::exists(installed()));
    // Neither working name beside the version folder may outlive a failed install.
    EXPECT_FALSE(fs::exists(local_ / "db" / ".0.1.1.part"));
    EXPECT_FALSE(fs::exists(local_ / "db" / ".0.1.1.tmp"));
}
