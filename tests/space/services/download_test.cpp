// The download helper's small routines: where the system's programs are and
// a file's digest.
#include "space/services/download.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/path.h"
#include "core/sha256.h"
#include "plat/launch.h"
#include "tests/core/temp_folder.h"

// Without a system root the folder falls back to C:\Windows. A root that ends in a backslash gets
// no second one: "D:\Win" and "D:\Win\" both lead to D:\Win\System32.
TEST(System32Program, joins_the_system_folder) {
    EXPECT_EQ(services::system32_program_in(std::nullopt, "curl.exe"), "C:\\Windows\\System32\\curl.exe");
    EXPECT_EQ(services::system32_program_in(std::string("D:\\Win"), "curl.exe"), "D:\\Win\\System32\\curl.exe");
    EXPECT_EQ(services::system32_program_in(std::string("D:\\Win\\"), "tar.exe"), "D:\\Win\\System32\\tar.exe");
}

TEST(System32Program, follows_this_process_system_root) {
    // Stays empty when the variable isn't set, as is usual outside Windows. Both sides then use
    // the same fallback, so the test holds there too.
    std::optional<std::string> root;
    for (const auto& [name, value] : plat::environment())
        if (name == "SystemRoot" || name == "SYSTEMROOT") root = value;
    EXPECT_EQ(services::system32_program("curl.exe"), services::system32_program_in(root, "curl.exe"));
}

TEST(Sha256File, digests_the_file_and_reports_a_missing_one) {
    const auto folder = make_unique_temp_folder("sha256-file");
    const auto path = folder / "data.bin";
    {
        // The inner block closes the stream before the digest is taken. Otherwise the last
        // buffered bytes might not be in the file yet.
        std::ofstream out(path, std::ios::binary);
        // Larger than one read piece, so that pieces are joined.
        out << std::string(services::kDigestPiece + 3, 'a');
    }
    auto digest = services::sha256_file(core::path_to_utf8(path));
    // An assertion that ends the test, because the lines below dereference the result.
    ASSERT_TRUE(digest.has_value()) << digest.error();
    // SHA-256 is 32 bytes, written as two hex digits each.
    EXPECT_EQ(digest->size(), 64u);
    EXPECT_EQ(*digest, core::sha256_hex(std::string(services::kDigestPiece + 3, 'a')));
    auto missing = services::sha256_file(core::path_to_utf8(folder / "missing.bin"));
    EXPECT_FALSE(missing.has_value());
    std::filesystem::remove_all(folder);
}
