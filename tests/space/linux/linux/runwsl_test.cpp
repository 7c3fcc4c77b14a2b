// run_wsl through a stand-in wsl first on PATH, printing recorded output:
// the listing in UTF-16 as wsl.exe prints it, a failure over three lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "plat/paths.h"
#include "plat/random.h"
#include "space/linux/wsl.h"

namespace {

namespace fs = std::filesystem;

// printf's octal escapes for the text as UTF-16LE with a byte-order mark.
std::string utf16_printf(std::string_view ascii) {
    // The bytes FF FE in octal, the byte-order mark of UTF-16LE.
    std::string out = "\\377\\376";
    for (char c : ascii) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
        // The high byte of an ASCII character is zero and comes second, so "A" becomes "A\000".
        // Text with a percent sign, a backslash or a single quote would not survive printf and the
        // shell's quotes.
        out += "\\000";
    }
    return out;
}

struct FakeWslOnPath {
    FakeWslOnPath() {
        std::uint8_t bytes[6];
        EXPECT_TRUE(plat::fill_random(bytes));
        std::string name = "tessaloo-fakewsl-";
        for (std::uint8_t b : bytes) name += std::to_string(b);
        folder = fs::temp_directory_path() / name;
        fs::create_directories(folder);
        const fs::path script = folder / "wsl";
        // The stream is a temporary that closes at the end of this statement. The script is
        // therefore complete before it is run, and a file still open for writing could not be
        // executed.
        std::ofstream(script) << "#!/bin/sh\n"
                                 "case \"$1\" in\n"
                                 "-l) printf '" << utf16_printf("  NAME      STATE     VERSION\r\n  tessaloo  Running   2\r\n")
                              << "' ;;\n"
                                 "--export) printf 'part' > \"$3\"; printf 'Export failed:\\r\\n    the disk\\r\\n is full\\r\\n'; "
                                 "exit 1 ;;\n"
                                 "*) exit 3 ;;\n"
                                 "esac\n";
        fs::permissions(script, fs::perms::owner_all);
        // Kept as an optional, so that an unset PATH can be told from an empty one when it is put
        // back.
        old_path = plat::env("PATH");
        // The folder goes first, so this wsl is found before any other on the old path.
        plat::set_env("PATH", folder.string() + ":" + old_path.value_or("/usr/bin:/bin"));
    }
    ~FakeWslOnPath() {
        plat::set_env("PATH", old_path);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
    std::optional<std::string> old_path;
};

}  // namespace

TEST(RunWsl, decodes_the_utf16_listing_and_makes_a_failure_one_line) {
    FakeWslOnPath wsl;
    const pack::WslRun listing = pack::run_wsl({"-l", "-v"});
    EXPECT_TRUE(listing.started);
    EXPECT_TRUE(listing.success);
    EXPECT_EQ(listing.text, "  NAME      STATE     VERSION\r\n  tessaloo  Running   2\r\n");
    EXPECT_EQ(pack::pack_in_listing(listing.text), pack::PackListing::Running);

    const fs::path pack_folder = wsl.folder / "pack";
    // The script writes "part" to the export's target and then exits with 1. The removal must stop
    // there, pass on the three lines as one with single spaces, and leave no half-written kept.tar
    // behind.
    auto removed = pack::remove_pack(pack::run_wsl, pack_folder.string(), true);
    EXPECT_EQ(removed ? std::string("removed") : removed.error(),
              "The pack's data couldn't be saved, so nothing was removed. (Export failed: the disk is full)");
    EXPECT_FALSE(fs::exists(pack_folder / "kept.tar"));

    // Arguments the script doesn't know end with exit code 3, which counts as started but not
    // successful.
    const pack::WslRun other = pack::run_wsl({"--status"});
    EXPECT_TRUE(other.started);
    EXPECT_FALSE(other.success);
}

TEST(RunWsl, a_missing_wsl_did_not_start) {
    const std::optional<std::string> old_path = plat::env("PATH");
    // The only folder on PATH doesn't exist, so even an installed wsl can't be found.
    plat::set_env("PATH", "/nonexistent-folder");
    const pack::WslRun run = pack::run_wsl({"-l", "-v"});
    // Put back before the checks, so that the tests after this one get the real PATH whatever the
    // outcome.
    plat::set_env("PATH", old_path);
    EXPECT_FALSE(run.started);
    EXPECT_EQ(pack::wsl_failure(run), "wsl.exe could not be started");
}
