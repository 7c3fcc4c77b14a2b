// The download road of a Postgres set-up (Windows' road), run whole against
// our own site server on loopback: the archive fetched with the real curl and
// checked against its checksum, unpacked with the real tar, its stand-in
// initdb and postgres making the cluster and the project's database. An
// archive that does not match its checksum, or a version without one, puts
// nothing in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/path.h"
#include "core/sha256.h"
#include "plat/search_path.h"
#include "space/pg/setup.h"
#include "space/services/download.h"
#include "space/services/pgactions.h"
#include "space/services/site.h"
#include "tests/core/temp_folder.h"
#include "tests/plat/env_fixture.h"

namespace {

namespace fs = std::filesystem;

// Binary, so that the digest made from the archive is of its exact bytes. A file that can't be
// opened reads as empty text.
std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_script(const fs::path& path, const std::string& body) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of this statement; a file still open for
    // writing couldn't be run. The execute permission set next goes into the archive along with
    // the script.
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace);
}

class PostgresDownload : public ::testing::Test {
protected:
    void SetUp() override {
        if (!plat::find_program_on_path("curl") || !plat::find_program_on_path("tar"))
            GTEST_SKIP() << "curl and tar are needed";
        box_ = make_unique_temp_folder("pg-download");
        env_.set("TESSALOO_DIR", core::path_to_utf8(box_ / "settings"));
        env_.set("STANDIN_LOG", core::path_to_utf8(box_ / "single-input.txt"));
        // The archive as the download server has it: the programs under pgsql/.
        const fs::path staging = box_ / "staging" / "pgsql";
        // Goes through its arguments and, at -D, makes the folder named after it with a PG_VERSION
        // in it: `initdb -D /x` leaves /x/PG_VERSION holding 17. Other arguments are passed over.
        write_script(staging / "bin" / "initdb",
                     "while [ $# -gt 0 ]; do\n"
                     "  if [ \"$1\" = -D ]; then mkdir -p \"$2\" && printf '17\\n' >\"$2/PG_VERSION\"; fi\n"
                     "  shift\n"
                     "done\n");
        // Copies its input to the log file, so the test can read the SQL the set-up sent.
        write_script(staging / "bin" / "postgres", "cat >\"$STANDIN_LOG\"\n");
        fs::create_directories(staging / "lib");
        fs::create_directories(staging / "share");
        std::ofstream(staging / "server_license.txt") << "licence\n";
        // Only here to show that the set-up leaves out what the server doesn't need.
        std::ofstream(staging / "readme.txt") << "not unpacked\n";
        bundle_ = {"17.12", "", "2029-11", 0, 17, 2, 140};
        // The name is made from bundle_, which therefore has to be filled in first. The folder
        // "postgresql" has to agree with the end of download_base in plan().
        const fs::path archive = box_ / "site" / "postgresql" / pg::archive_name(bundle_);
        fs::create_directories(archive.parent_path());
        const std::string made = "tar -cf '" + core::path_to_utf8(archive) + "' -C '" +
                                 core::path_to_utf8(box_ / "staging") + "' pgsql";
        ASSERT_EQ(std::system(made.c_str()), 0);
        // Taken from the archive just made, since the file times stored in it give other bytes on
        // each run. The size is likewise read from the finished file.
        digest_ = core::sha256_hex(read_all(archive));
        bundle_.download_bytes = fs::file_size(archive);
        auto server = services::start_static_server(core::path_to_utf8(box_ / "site"));
        ASSERT_TRUE(server.has_value()) << server.error();
        server_ = *server;
    }
    void TearDown() override {
        // SetUp may have ended early, by a skip or a failed ASSERT, so only what was made is
        // undone. The server stops before the folder it serves is removed.
        if (server_.port) services::stop_static_server(server_);
        if (!box_.empty()) fs::remove_all(box_);
    }

    pg::SetupPlan plan() {
        pg::SetupPlan plan;
        plan.root = core::path_to_utf8(box_ / "services");
        plan.data_folder = core::path_to_utf8(box_ / "data");
        plan.database = "shop";
        // Points at the fixture's own bundle, so the checksum that set_up puts there is the one
        // the set-up sees.
        plan.bundle = &bundle_;
        plan.download_base = "http://127.0.0.1:" + std::to_string(server_.port) + "/" + server_.prefix + "/postgresql/";
        plan.fetch = services::postgres_fetch();
        // SetUp skips the test when tar isn't on PATH, so there is a value to take here.
        plan.tar_program = [] { return *plat::find_program_on_path("tar"); };
        plan.from_system_packages = false;
        return plan;
    }
    // Runs the whole set-up with the given checksum, the one thing in which the tests differ, and
    // keeps each progress label for said().
    std::expected<std::string, std::string> set_up(std::string_view sha256) {
        bundle_.sha256 = sha256;
        std::atomic<bool> cancel{false};
        return pg::setup_postgres(plan(), cancel, [this](const pg::SetupProgress& p) { labels_.push_back(p.label); });
    }
    bool said(std::string_view label) const { return std::ranges::find(labels_, label) != labels_.end(); }
    fs::path install() const { return box_ / "services" / "postgres" / "17.12"; }
    bool nothing_downloaded_left() const {
        std::error_code ec;
        // is_empty gives false with an error for a folder that isn't there, so a missing folder
        // needs the second look to count as nothing left.
        return fs::is_empty(box_ / "services" / "downloads", ec) || !fs::exists(box_ / "services" / "downloads");
    }

    fs::path box_;
    ScopedEnv env_;
    pg::PostgresBundle bundle_;
    std::string digest_;
    services::StaticServer server_;
    std::vector<std::string> labels_;
};

TEST_F(PostgresDownload, the_checked_archive_is_unpacked_and_the_projects_database_made) {
    auto done = set_up(digest_);
    ASSERT_TRUE(done.has_value()) << done.error();
    EXPECT_EQ(*done, "17.12");
    for (std::string_view label : {"Downloading", "Checking", "Unpacking", "Setting up"})
        EXPECT_TRUE(said(label)) << label;
    EXPECT_TRUE(fs::is_regular_file(install() / "bin" / "postgres"));
    EXPECT_TRUE(fs::is_regular_file(install() / "server_license.txt"));
    EXPECT_FALSE(fs::exists(install() / "readme.txt")) << "only the server's parts are unpacked";
    EXPECT_TRUE(nothing_downloaded_left()) << "the archive goes once unpacked";
    EXPECT_EQ(read_all(box_ / "data" / "version"), "17.12");
    EXPECT_TRUE(fs::is_regular_file(box_ / "data" / "password"));
    EXPECT_EQ(read_all(box_ / "single-input.txt"), "CREATE DATABASE \"shop\";\n");
}

TEST_F(PostgresDownload, an_archive_that_does_not_match_its_checksum_puts_nothing_in_place) {
    // A well-formed digest of other content, so the refusal comes from the comparison and not from
    // the digest's form.
    auto done = set_up(core::sha256_hex("another archive"));
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error(), services::kChecksumMismatch);
    EXPECT_FALSE(fs::exists(install()));
    EXPECT_TRUE(nothing_downloaded_left());
    EXPECT_FALSE(fs::exists(box_ / "data" / "version"));
}

TEST_F(PostgresDownload, a_version_without_a_checksum_is_not_downloaded) {
    auto done = set_up("");
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error(),
              "tessaloo has no checksum to check a download of Postgres 17.12 against, so it doesn't download it: "
              "update tessaloo to install it.");
    // The refusal comes before the first download step, not after a wasted transfer.
    EXPECT_FALSE(said("Downloading"));
    EXPECT_FALSE(fs::exists(install()));
}

}  // namespace
