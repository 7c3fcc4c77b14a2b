/*
 * Checks how settings are found in, added to and offered for the user's .wslconfig. The tests go
 * from plain text to the file: first the search for a key within a section, then the edit that
 * returns the new text with the names it added, then the same edit on a real file in a temporary
 * profile folder. The rule behind them is that the user's text survives: a present setting keeps
 * its value, and a file that can't be read as text or replaced stays as it was. Settings are
 * passed as small ids, and the memory limit as whole gigabytes.
 */
#include "space/linux/wslconfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "plat/random.h"

namespace {

namespace fs = std::filesystem;

// Plays the user's folder, under a random name so that the real .wslconfig is never touched. The
// destructor ignores errors so that it can't throw.
struct Profile {
    Profile() {
        std::uint8_t bytes[6];
        EXPECT_TRUE(plat::fill_random(bytes));
        std::string name = "tessaloo-profile-";
        for (std::uint8_t b : bytes) name += std::to_string(b);
        path = fs::temp_directory_path() / name;
        fs::create_directories(path);
    }
    ~Profile() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    // Binary mode keeps the bytes as given. In text mode Windows would turn each LF into CRLF and
    // spoil the checks on line endings. Opening the file also empties what was there.
    void write(const std::string& text) const { std::ofstream(path / ".wslconfig", std::ios::binary) << text; }
    std::string read() const {
        std::ifstream in(path / ".wslconfig", std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    bool exists() const { return fs::exists(path / ".wslconfig"); }
    fs::path path;
};

// Turns either result into a list, so one comparison covers both: a failure becomes a single entry
// that starts with "not added: ".
std::vector<std::string> added(const pack::SettingsResult& result) {
    if (auto* ok = std::get_if<pack::Added>(&result)) return ok->settings;
    return {"not added: " + std::get<pack::NotAdded>(result).error};
}

}  // namespace

TEST(WslConfig, a_key_counts_in_its_own_section_only_and_not_commented) {
    // Names match in any case and with spaces around them. A header without its "]" still opens
    // the section, and a key with nothing after "=" still counts. A longer name such as
    // memorylimit doesn't count as memory.
    struct Case {
        std::string text;
        bool present;
    } cases[] = {
        {"[wsl2]\nmemory=4GB\n", true},
        {"[WSL2]\r\n  MEMORY = 12GB\r\n", true},
        {"[ wsl2 ]\nmemory\n", false},  // no "="
        {"[wsl2]\n# memory=4GB\n", false},
        {"[wsl2]\n;memory=4GB\n", false},
        {"[experimental]\nmemory=4GB\n", false},
        {"memory=4GB\n", false},  // before any section
        {"[wsl2\nmemory=", true},  // a header without "]", a last line without LF
        {"[wsl2]\nmemorylimit=4GB\n", false},
        {"[wsl2]\n[other]\nmemory=4GB\n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(pack::key_in_section(c.text, "wsl2", "memory"), c.present) << c.text;
}

TEST(WslConfig, adds_the_ticked_settings_the_text_lacks_in_its_line_ending) {
    // The ids are 0 for autoMemoryReclaim, 1 for sparseVhd, 2 for memory and 3 for networkingMode.
    // New keys follow the order of the ids, so {3, 2} puts networkingMode before memory, and take
    // over the CRLF of the text. An id whose key is present in any case adds nothing and is left
    // out of the added names.
    struct Case {
        std::string text;
        std::vector<std::uint8_t> ids;
        std::string after;
        std::vector<std::string> added;
    } cases[] = {
        {"", {0, 2}, "[experimental]\nautoMemoryReclaim=gradual\n\n[wsl2]\nmemory=8GB\n",
         {"experimental.autoMemoryReclaim", "wsl2.memory"}},
        {"[wsl2]\r\nswap=0\r\n", {3, 2}, "[wsl2]\r\nswap=0\r\nnetworkingMode=mirrored\r\nmemory=8GB\r\n",
         {"wsl2.networkingMode", "wsl2.memory"}},
        // After the section's last non-empty line, before the empty one.
        {"[wsl2]\nswap=0\n\n[experimental]\nsparseVhd=false\n", {2, 1},
         "[wsl2]\nswap=0\nmemory=8GB\n\n[experimental]\nsparseVhd=false\n", {"wsl2.memory"}},
        // A header that is the last line, without its ending.
        {"[wsl2]", {2}, "[wsl2]\nmemory=8GB\n", {"wsl2.memory"}},
        {"[wsl2]\nswap=0", {2}, "[wsl2]\nswap=0\nmemory=8GB\n", {"wsl2.memory"}},
        // A text without a last ending gets an empty line before a new section.
        {"[boot]\nsystemd=true", {1}, "[boot]\nsystemd=true\n\n[experimental]\nsparseVhd=true\n",
         {"experimental.sparseVhd"}},
        {"[wsl2]\n#memory=2GB\n", {2}, "[wsl2]\n#memory=2GB\nmemory=8GB\n", {"wsl2.memory"}},
        {"[wsl2]\nMemory=2GB\n", {2}, "[wsl2]\nMemory=2GB\n", {}},
    };
    for (const Case& c : cases) {
        // The 8 is the memory limit in gigabytes, written as memory=8GB wherever id 2 is added.
        const pack::EditedConfig edit = pack::add_settings_to_text(c.text, c.ids, 8);
        EXPECT_EQ(edit.text, c.after) << c.text;
        EXPECT_EQ(edit.added, c.added) << c.text;
    }
}

TEST(WslConfig, writes_a_new_file_and_leaves_present_settings_and_other_text_alone) {
    Profile profile;
    // There is no file yet in the new profile, so this goes the way of an empty text and creates
    // it.
    EXPECT_EQ(added(pack::add_wsl_settings_in(profile.path.string(), {0, 2}, 8)),
              (std::vector<std::string>{"experimental.autoMemoryReclaim", "wsl2.memory"}));
    EXPECT_EQ(profile.read(), "[experimental]\nautoMemoryReclaim=gradual\n\n[wsl2]\nmemory=8GB\n");

    // Everything there already: nothing to add and nothing written.
    profile.write("[wsl2]\nmemory=64GB\n");
    // A rewrite with the same text couldn't be told from the content, so the time of the last
    // write is compared as well.
    const auto before = fs::last_write_time(profile.path / ".wslconfig");
    // The limit of 64 GB differs from the 8 asked for and still stays: presence counts, not the
    // value.
    EXPECT_EQ(added(pack::add_wsl_settings_in(profile.path.string(), {2}, 8)), std::vector<std::string>{});
    EXPECT_EQ(profile.read(), "[wsl2]\nmemory=64GB\n");
    EXPECT_EQ(fs::last_write_time(profile.path / ".wslconfig"), before);

    // The bytes FF and FE can't occur in UTF-8. The edit has to refuse the whole file, even though
    // the setting asked for belongs to another section.
    profile.write("[wsl2]\nmemory=\xff\xfe\n");
    EXPECT_EQ(added(pack::add_wsl_settings_in(profile.path.string(), {0}, 8)),
              std::vector<std::string>{"not added: .wslconfig isn't plain text, so tessaloo left it alone."});
    EXPECT_EQ(profile.read(), "[wsl2]\nmemory=\xff\xfe\n");

    EXPECT_EQ(added(pack::add_wsl_settings_in(std::nullopt, {0}, 8)),
              std::vector<std::string>{"not added: Your user folder wasn't found."});
}

TEST(WslConfig, an_unwritable_folder_is_reported_and_the_file_kept) {
    Profile profile;
    profile.write("[wsl2]\n");
    // Only the folder loses its write permission, the file keeps its own. The write fails because
    // nothing new can be created in the folder, so this test relies on the file being replaced
    // through a new one beside it and not written in place.
    fs::permissions(profile.path, fs::perms::owner_read | fs::perms::owner_exec);
    // Permissions don't bind every user, so a probe file shows whether they hold here. If it can
    // be written, the test has nothing to check and is skipped.
    std::ofstream probe(profile.path / "probe");
    const bool writable = probe.good();
    probe.close();
    if (writable) {
        fs::permissions(profile.path, fs::perms::owner_all);
        GTEST_SKIP() << "this user may write into a read-only folder (it runs as root)";
    }
    const auto result = pack::add_wsl_settings_in(profile.path.string(), {2}, 8);
    // Restored before the ASSERT, which may return early. Without the write permission the Profile
    // destructor couldn't delete the folder's contents.
    fs::permissions(profile.path, fs::perms::owner_all);
    ASSERT_TRUE(std::holds_alternative<pack::NotAdded>(result));
    // Only the start is compared, because the reason after it isn't fixed by this test.
    EXPECT_TRUE(std::get<pack::NotAdded>(result).error.starts_with((profile.path / ".wslconfig").string() +
                                                                   " couldn't be written: "))
        << std::get<pack::NotAdded>(result).error;
    EXPECT_EQ(profile.read(), "[wsl2]\n");
}

TEST(WslConfig, the_snapshot_offers_mirrored_networking_from_build_22621_and_a_quarter_of_memory) {
    EXPECT_EQ(pack::offered_settings(22620), (std::vector<std::uint8_t>{0, 1, 2}));
    // Build 0 is what parse_build gives for an unreadable one, and it gets the shorter list.
    EXPECT_EQ(pack::offered_settings(0), (std::vector<std::uint8_t>{0, 1, 2}));
    EXPECT_EQ(pack::offered_settings(22621), (std::vector<std::uint8_t>{0, 1, 2, 3}));
    constexpr std::uint64_t GiB = 1ull << 30;
    // A quarter of the memory, held between 2 and 16: 32 GB gives 8, 128 GB would give 32 and is
    // cut to 16, and 6 GB or an unknown 0 is raised to 2.
    struct Case {
        std::uint64_t bytes;
        std::uint32_t gb;
    } memory[] = {{16 * GiB, 4}, {32 * GiB, 8}, {6 * GiB, 2}, {8 * GiB, 2}, {128 * GiB, 16}, {0, 2}};
    for (const Case& c : memory) EXPECT_EQ(pack::suggested_memory_gb(c.bytes), c.gb) << c.bytes;
    EXPECT_EQ(pack::parse_build(" 22631 "), 22631u);
    // Spaces around the number and a leading plus are accepted. A trailing letter, no text at all
    // or a number too big for 32 bits, such as 99999999999, gives 0.
    EXPECT_EQ(pack::parse_build("+19045"), 19045u);
    EXPECT_EQ(pack::parse_build("19045a"), 0u);
    EXPECT_EQ(pack::parse_build(std::nullopt), 0u);
    EXPECT_EQ(pack::parse_build("99999999999"), 0u);
    const pack::WslSnapshot snapshot = pack::snapshot_of("[wsl2]\nnetworkingMode=nat\n[experimental]\nsparsevhd=1\n",
                                                         22631, 8 * GiB);
    // The first list holds the ids already present, in the order of the ids and not of the text,
    // whatever their values are. The last 2 is a quarter of 8 GB.
    EXPECT_EQ(snapshot, (pack::WslSnapshot{{1, 3}, 22631, 2}));
    EXPECT_EQ(pack::setting_label(2, 8), "Limit Linux to 8 GB of memory");
    EXPECT_EQ(pack::setting_value(2, 8), "8GB");
}
