// Where the pack's archive comes from and how a download is checked, with a
// recorded transfer in a pack folder of the test's own.
#include "space/linux/downloads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "core/sha256.h"
#include "plat/random.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, deleted with its content at the end of the scope. The random
// name keeps test runs at the same time out of each other's files.
struct Folder {
    Folder() {
        std::uint8_t bytes[6];
        EXPECT_TRUE(plat::fill_random(bytes));
        std::string name = "tessaloo-downloads-";
        for (std::uint8_t b : bytes) name += std::to_string(b);
        path = fs::temp_directory_path() / name;
        fs::create_directories(path);
    }
    ~Folder() {
        // With an error code remove_all reports a failure without throwing, which a destructor
        // must not do.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string write(std::string_view name, std::string_view bytes) const {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed out. Binary mode keeps line ends as given, which the digests depend
        // on.
        std::ofstream(path / name, std::ios::binary) << bytes;
        return (path / name).string();
    }
    fs::path path;
};

// A transfer that writes the bytes it was given and counts its calls; it
// does not check the digest itself.
struct RecordedTransfer {
    std::string bytes = "archive bytes";
    // When set, the transfer fails with this text and writes no file.
    std::string error;
    int calls = 0;
    std::string destination;
    pack::Transfer transfer() {
        // The lambda captures this, so the RecordedTransfer must outlive every copy of it.
        return [this](std::string_view, std::string_view to, std::uint64_t, std::string_view,
                      const pack::ProgressSink& progress) -> std::expected<void, std::string> {
            ++calls;
            destination = std::string(to);
            progress(true, 0);
            if (!error.empty()) return std::unexpected(error);
            std::ofstream(fs::path(to), std::ios::binary) << bytes;
            return {};
        };
    }
};

std::string upper(std::string text) {
    // toupper is undefined for negative values, which a plain char can have, hence the cast.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Makes a result comparable with a table row. The path is given relative to the folder, whose
// random name no row could contain. A failure shows its cause as a number, so the order of
// DownloadCause is part of the expected texts.
std::string shown(const std::expected<std::string, pack::DownloadFailure>& got, const fs::path& folder) {
    if (got) return "path " + fs::relative(fs::path(*got), folder).string();
    return "cause " + std::to_string(static_cast<int>(got.error().cause)) + " " + got.error().detail;
}

const pack::ProgressSink ignore_progress = [](bool, float) {};

}  // namespace

TEST(PackRootfs, takes_kept_data_then_a_local_archive_with_its_checksum_then_the_published_pack) {
    const std::string digest = core::sha256_hex("local archive");
    struct Case {
        // Kept data comes first and needs no checksum file: the first row has a valid local
        // archive too, and kept.tar still wins.
        bool kept;
        // Upper case and a file name after the digest are accepted, the form sha256sum writes. A
        // missing file, an empty one and one too short, like abc123, all count as no checksum; a
        // full digest of other bytes is cause 1, a damaged archive.
        std::optional<std::string> checksum;  // none: no .sha256 file
        std::string expected;
    } cases[] = {
        {true, digest, "path kept.tar"},
        {false, digest, "path local.tar.gz"},
        {false, upper(digest) + "  local.tar.gz\n", "path local.tar.gz"},
        {false, std::nullopt, "cause 0 The pack archive has no checksum beside it"},
        {false, "", "cause 0 The pack archive has no checksum beside it"},
        {false, "abc123", "cause 0 The pack archive has no checksum beside it"},
        {false, core::sha256_hex("other bytes"), "cause 1 "},
    };
    for (const Case& c : cases) {
        Folder folder;
        if (c.kept) folder.write("kept.tar", "kept");
        const std::string local = folder.write("local.tar.gz", "local archive");
        if (c.checksum) folder.write("local.tar.gz.sha256", *c.checksum);
        RecordedTransfer transfer;
        pack::RootfsSources sources{{}, [&](std::string_view name) -> std::optional<std::string> {
                                        if (name == pack::kRootfsVariable) return local;
                                        return std::nullopt;
                                    },
                                    transfer.transfer()};
        EXPECT_EQ(shown(pack::fetch_rootfs(folder.path.string(), sources, ignore_progress), folder.path), c.expected)
            << c.checksum.value_or("(none)");
        // A bad local archive is an error and not a reason to turn to the published pack, so no
        // row may reach the transfer.
        EXPECT_EQ(transfer.calls, 0);
    }
    Folder folder;
    // No transfer is given, since a named archive that doesn't exist ends the fetch before one is
    // needed.
    pack::RootfsSources missing{{}, [](std::string_view) { return std::optional<std::string>("/no/such.tar.gz"); }, {}};
    EXPECT_EQ(shown(pack::fetch_rootfs(folder.path.string(), missing, ignore_progress), folder.path),
              "cause 0 /no/such.tar.gz doesn't exist");
}

TEST(PackRootfs, the_default_settings_have_no_published_pack_and_fetch_nothing) {
    Folder folder;
    RecordedTransfer transfer;
    pack::RootfsSources sources{{}, [](std::string_view) { return std::optional<std::string>(); }, transfer.transfer()};
    // Cause 2 means that there is neither a local archive nor a configured download.
    EXPECT_EQ(shown(pack::fetch_rootfs(folder.path.string(), sources, ignore_progress), folder.path), "cause 2 ");
    EXPECT_EQ(transfer.calls, 0);

    struct Case {
        // The .invalid domain is reserved and never resolves, so such a host counts as not
        // configured, also in capitals or with a final dot. The digest needs its full 64
        // characters in either case: 63 are refused. A port in the address doesn't matter.
        std::string url, digest;
        bool configured;
    } cases[] = {
        {"https://packs.tessaloo.invalid/pack/x.tar.gz", std::string(64, 'a'), false},
        {"https://packs.example.INVALID./pack/x.tar.gz", std::string(64, 'a'), false},
        {"https://packs.example.org/pack/x.tar.gz", "", false},
        {"https://packs.example.org/pack/x.tar.gz", std::string(63, 'a'), false},
        {"https://packs.example.org:8443/pack/x.tar.gz", std::string(64, 'A'), true},
    };
    for (const Case& c : cases) EXPECT_EQ(pack::download_is_configured(c.url, c.digest), c.configured) << c.url;
    // The default address has an .invalid host, so it is refused by the same rule as the first row
    // above.
    EXPECT_EQ(pack::pack_url({}), "https://packs.tessaloo.invalid/pack/0.1.1/tessaloo-pack-0.1.1-x86_64.tar.gz");
}

TEST(PackDownload, renames_the_part_only_when_its_digest_matched_and_reuses_a_verified_file) {
    Folder folder;
    const std::string destination = (folder.path / "pack.tar.gz").string();
    RecordedTransfer transfer;
    // Taken from the very bytes the transfer will write, so the first download passes its check.
    const std::string digest = core::sha256_hex(transfer.bytes);
    std::vector<std::pair<bool, float>> reports;
    const pack::ProgressSink progress = [&](bool known, float fraction) { reports.emplace_back(known, fraction); };

    EXPECT_TRUE(pack::download_verified("https://x.example/p", destination, 0, upper(digest), transfer.transfer(), progress));
    // The last extension is replaced, so pack.tar.gz is fetched as pack.tar.part. It gets its
    // final name after the check, so an interrupted download is never mistaken for a finished one.
    EXPECT_EQ(transfer.destination, (folder.path / "pack.tar.part").string());
    EXPECT_TRUE(fs::exists(destination));
    EXPECT_FALSE(fs::exists(folder.path / "pack.tar.part"));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(), (std::pair<bool, float>{true, 0}));

    // Again: the verified file is kept, nothing is fetched and nothing reported.
    reports.clear();
    EXPECT_TRUE(pack::download_verified("https://x.example/p", destination, 0, digest, transfer.transfer(), progress));
    EXPECT_EQ(transfer.calls, 1);
    EXPECT_TRUE(reports.empty());

    // Bytes that are not the published ones never get the final name.
    const std::string other = (folder.path / "other.tar.gz").string();
    RecordedTransfer wrong;
    // The transfer reports success for these bytes, so it is download_verified's own check that
    // refuses them and clears away the part.
    wrong.bytes = "tampered";
    EXPECT_EQ(pack::download_verified("https://x.example/p", other, 0, digest, wrong.transfer(), progress),
              std::unexpected(pack::DownloadFailure{pack::DownloadCause::damaged_download, ""}));
    EXPECT_FALSE(fs::exists(other));
    EXPECT_FALSE(fs::exists(folder.path / "other.tar.part"));

    RecordedTransfer failing;
    failing.error = "curl: (7) Failed to connect";
    EXPECT_EQ(pack::download_verified("https://x.example/p", other, 0, digest, failing.transfer(), progress),
              std::unexpected(pack::DownloadFailure{pack::DownloadCause::download_failed, "curl: (7) Failed to connect"}));
    // This message from the transfer is turned into damaged_download without a detail, while the
    // connection error above keeps its text. The wording therefore matters: changed on one side
    // only, a bad checksum would show up as a failed download.
    failing.error = "the checksum did not match";
    EXPECT_EQ(pack::download_verified("https://x.example/p", other, 0, digest, failing.transfer(), progress),
              std::unexpected(pack::DownloadFailure{pack::DownloadCause::damaged_download, ""}));
}

TEST(PackDownload, an_installer_without_a_known_digest_is_never_fetched) {
    Folder folder;
    RecordedTransfer transfer;
    // The default settings carry no digest for the installer, and that alone stops the download
    // before the transfer is called.
    EXPECT_EQ(pack::download_wsl_installer(folder.path.string(), {}, transfer.transfer(), ignore_progress),
              std::unexpected(pack::DownloadFailure{pack::DownloadCause::no_installer, ""}));
    EXPECT_EQ(transfer.calls, 0);

    pack::DownloadSettings settings;
    settings.installer_digest = core::sha256_hex(transfer.bytes);
    auto installer = pack::download_wsl_installer(folder.path.string(), settings, transfer.transfer(), ignore_progress);
    ASSERT_TRUE(installer);
    EXPECT_EQ(fs::path(*installer).filename(), "wsl.3.0.5.0.x64.msi");
    // The name has many dots, but just the .msi at its end is replaced by .part.
    EXPECT_EQ(fs::path(transfer.destination).filename(), "wsl.3.0.5.0.x64.part");
}
