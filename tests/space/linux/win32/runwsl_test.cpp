// run_wsl through a stand-in wsl.exe first on PATH: its UTF-16 listing and
// a failed export, as the pack's removal meets them.
#include <gtest/gtest.h>

#include <filesystem>

#include "plat/paths.h"
#include "plat/random.h"
#include "space/linux/wsl.h"

namespace fs = std::filesystem;

namespace {

// The stand-in's folder as Windows names it: a cross build's folder under
// wine is on its drive Z:.
std::string fake_wsl_folder() {
    // The build defines the folder. One that starts with a slash, such as /build/fake, becomes
    // Z:\build\fake, and others are used as they are.
    std::string folder = TESSALOO_FAKE_WSL_FOLDER;
    if (folder.starts_with('/')) {
        folder = "Z:" + folder;
        for (char& c : folder)
            if (c == '/') c = '\\';
    }
    return folder;
}

}  // namespace

TEST(RunWslWindows, reads_the_utf16_listing_and_a_failed_export_leaves_no_kept_tar) {
    const std::optional<std::string> old_path = plat::env("PATH");
    plat::set_env("PATH", fake_wsl_folder() + ";" + old_path.value_or(""));
    const pack::WslRun listing = pack::run_wsl({"-l", "-v"});
    EXPECT_TRUE(listing.started);
    EXPECT_TRUE(listing.success);
    // The text comes back without the byte order mark and the zero bytes of UTF-16, while its line
    // endings stay.
    EXPECT_EQ(listing.text, "  NAME      STATE     VERSION\r\n* Ubuntu    Stopped   2\r\n  TESSALOO  Running   2\r\n");
    // The listing has the name in capitals, so this also shows that case doesn't matter.
    EXPECT_EQ(pack::pack_in_listing(listing.text), pack::PackListing::Running);

    std::uint8_t bytes[6];
    ASSERT_TRUE(plat::fill_random(bytes));
    std::string name = "tessaloo-pack-";
    for (std::uint8_t b : bytes) name += std::to_string(b);
    const fs::path folder = fs::temp_directory_path() / name;
    // The last argument asks to keep the data, which makes the export run first. Its message over
    // three lines is expected as one line within the error.
    auto removed = pack::remove_pack(pack::run_wsl, folder.string(), true);
    EXPECT_EQ(removed ? std::string("removed") : removed.error(),
              "The pack's data couldn't be saved, so nothing was removed. (Export failed: the disk is full)");
    EXPECT_FALSE(fs::exists(folder / "kept.tar"));
    EXPECT_FALSE(pack::run_wsl({"--status"}).success);
    // Passes on the optional as it was read, so a PATH that wasn't set is handed back as no value.
    plat::set_env("PATH", old_path);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

#include "plat/captured.h"
#include "plat/search_path.h"

namespace {

// reg.exe with the arguments; whether it exited 0.
bool reg(std::vector<std::string> args) {
    auto program = plat::find_program_on_path("reg");
    if (!program) return false;
    plat::CapturePlan plan;
    plan.program = *program;
    plan.args = std::move(args);
    auto run = plat::run_captured(plan, std::chrono::seconds(60));
    // The run is empty if there is no result, so that is tested before its fields are read. A run
    // cut off after 60 seconds counts as failed.
    return run && !run->timed_out && run->exit_code == 0;
}

}  // namespace

TEST(PackRegisteredWindows, a_trimmed_name_in_any_case_counts_and_one_extra_letter_does_not) {
    if (!plat::find_program_on_path("reg")) GTEST_SKIP() << "reg.exe is not on PATH";
    // WSL keeps its list of distributions under this Lxss key. The entry has a name of its own, so
    // the user's real ones aren't touched.
    const std::string key = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Lxss\\{tessaloo-test-entry}";
    struct Case {
        std::string name;
        bool registered;
    } cases[] = {{" TESSALOO ", true}, {"tessaloo", true}, {"tessaloo2", false}};
    for (const Case& c : cases) {
        // /f overwrites without asking, so one key serves all three cases and each replaces the
        // name before it.
        ASSERT_TRUE(reg({"add", key, "/v", "DistributionName", "/t", "REG_SZ", "/d", c.name, "/f"}));
        EXPECT_EQ(pack::pack_is_registered(), c.registered) << c.name;
    }
    EXPECT_TRUE(reg({"delete", key, "/f"}));
    // Holds only for a user without a real tessaloo distribution, as does the tessaloo2 case
    // above.
    EXPECT_FALSE(pack::pack_is_registered());
}
