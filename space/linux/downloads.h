#pragma once
// The files the pack's set-up fetches: the root file system archive that
// becomes the distribution (data kept from a removed pack first, then a
// local archive named by TESSALOO_PACK_ROOTFS, then the published pack) and
// Microsoft's WSL installer. Nothing is used unless its SHA-256 is the one
// expected: a local archive needs its digest beside it, and a download is
// given its final name only once its digest matched.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pack {

inline constexpr std::string_view kPackVersion = "0.1.1";
inline constexpr std::string_view kRootfsVariable = "TESSALOO_PACK_ROOTFS";
inline constexpr std::string_view kInstallerName = "wsl.3.0.5.0.x64.msi";
inline constexpr std::string_view kInstallerUrl =
    "https://github.com/microsoft/WSL/releases/download/3.0.5/wsl.3.0.5.0.x64.msi";
inline constexpr std::uint64_t kInstallerSize = 367788032;
// A checksum file larger than this is not one.
inline constexpr std::size_t kMaxChecksumFile = 4096;

// Where the pack and the installer come from, and their digests (64 hex
// digits; empty while none is published).
struct DownloadSettings {
    std::string pack_url_template = "https://packs.tessaloo.invalid/pack/{version}/tessaloo-pack-{version}-x86_64.tar.gz";
    std::string pack_digest;
    std::string installer_digest;
};

enum class DownloadCause : std::uint8_t {
    step_failed,        // with a detail
    damaged_download,   // the digest did not match
    no_published_pack,  // no pack to download
    no_installer,       // the installer's digest is not known: the manual route
    download_failed,    // with a detail
};
struct DownloadFailure {
    DownloadCause cause = DownloadCause::download_failed;
    std::string detail;
    friend bool operator==(const DownloadFailure&, const DownloadFailure&) = default;
};

// Progress of the current phase: (fraction known, fraction from 0 to 1).
using ProgressSink = std::function<void(bool known, float fraction)>;
// Fetches the URL into the file and keeps it only when its digest is the
// expected one (services::download_with_curl by default); progress as above.
using Transfer = std::function<std::expected<void, std::string>(
    std::string_view url, std::string_view destination, std::uint64_t size, std::string_view digest,
    const ProgressSink& progress)>;
Transfer curl_transfer();

// 64 hexadecimal digits, in any case.
bool is_sha256_text(std::string_view text);
// Equal digests, ASCII case ignored.
bool same_digest(std::string_view a, std::string_view b);
// A pack URL whose host does not end in ".invalid", and a digest.
bool download_is_configured(std::string_view url, std::string_view digest);
std::string pack_archive_name();
std::string pack_url(const DownloadSettings& settings);

struct RootfsSources {
    DownloadSettings settings;
    std::function<std::optional<std::string>(std::string_view)> env;
    Transfer transfer;
};
RootfsSources system_rootfs_sources(DownloadSettings settings);

// The archive to import: kept.tar, the checked local archive, or the
// checked download of the published pack.
std::expected<std::string, DownloadFailure> fetch_rootfs(std::string_view folder, const RootfsSources& sources,
                                                         const ProgressSink& progress);

// The destination, verified: reused when its digest matches already, else
// fetched into a ".part" beside it that is renamed once its digest matched.
std::expected<void, DownloadFailure> download_verified(std::string_view url, std::string_view destination,
                                                       std::uint64_t size, std::string_view digest,
                                                       const Transfer& transfer, const ProgressSink& progress);

// The WSL installer in the folder; while its digest is unknown, none is
// fetched (no_installer).
std::expected<std::string, DownloadFailure> download_wsl_installer(std::string_view folder,
                                                                   const DownloadSettings& settings,
                                                                   const Transfer& transfer,
                                                                   const ProgressSink& progress);

}  // namespace pack
