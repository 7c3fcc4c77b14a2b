/*
 * Finds or fetches the two large files a set-up needs and hands back the path of each as UTF-8
 * text. fetch_rootfs goes through its sources in a fixed order and stops at the first that
 * applies, while download_wsl_installer has one fixed source. Both send network work through
 * download_verified, which owns the partial file and decides when the final name may appear. The
 * fetching itself is a Transfer passed in by the caller, with curl_transfer as the real one.
 * Failures come back as DownloadFailure values, whose cause separates a damaged file from a failed
 * fetch or a source that isn't set up.
 */
#include "space/linux/downloads.h"

#include <atomic>
#include <filesystem>

#include "core/file.h"
#include "core/path.h"
#include "core/text.h"
#include "plat/paths.h"
#include "space/linux/wsl.h"
#include "space/services/download.h"

namespace pack {

namespace {

// Joining as filesystem paths puts in the platform's separator. An absolute name would replace the
// folder, so pass plain file names.
std::string in_folder(std::string_view folder, std::string_view name) {
    return core::path_to_utf8(core::path_from_utf8(folder) / core::path_from_utf8(name));
}

// The error_code overload doesn't throw; a path that can't be queried counts as absent.
bool exists(std::string_view path) {
    std::error_code ignored;
    return std::filesystem::exists(core::path_from_utf8(path), ignored);
}

// A malformed or empty digest matches no file and is turned down before any hashing. A file that
// can't be hashed counts as a mismatch.
bool file_has_digest(std::string_view path, std::string_view digest) {
    if (!is_sha256_text(digest)) return false;
    auto actual = services::sha256_file(path);
    return actual && same_digest(*actual, digest);
}

// Takes the digest from a checksum line such as "ab12  pack.tar.gz", giving "ab12". The result is
// a view into the argument, so that text must outlive it.
std::string_view first_word(std::string_view text) {
    text = core::trim_white_space(text);
    std::size_t end = 0;
    while (end < text.size() && !(text[end] == ' ' || (text[end] >= '\t' && text[end] <= '\r'))) ++end;
    return text.substr(0, end);
}

}  // namespace

Transfer curl_transfer() {
    return [](std::string_view url, std::string_view destination, std::uint64_t size, std::string_view digest,
              const ProgressSink& progress) {
        const std::atomic<bool> never{false};
        return services::download_with_curl(url, destination, size, digest, never,
                                            [&](const services::DownloadProgress& report) {
                                                // Outside the Downloading stage the fraction is
                                                // passed on as not known.
                                                progress(report.stage == services::DownloadProgress::Stage::Downloading,
                                                         report.fraction);
                                            });
    };
}

bool is_sha256_text(std::string_view text) {
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

bool same_digest(std::string_view a, std::string_view b) { return core::ascii_iequals(a, b); }

// Tells a real pack address from the placeholder in DownloadSettings: the default template's host
// ends in ".invalid", a top-level name reserved never to resolve, so it gives false.
bool download_is_configured(std::string_view url, std::string_view digest) {
    if (!is_sha256_text(digest)) return false;
    std::string_view host = url;
    if (const std::size_t scheme = host.find("://"); scheme != std::string_view::npos) host.remove_prefix(scheme + 3);
    // The host ends at a port, path, query or fragment; with none of these, the rest of the text
    // is the host.
    host = host.substr(0, host.find_first_of("/:?#"));
    if (host.empty()) return false;
    // A final dot only marks a name as fully qualified, so "x.invalid." has to be judged like
    // "x.invalid".
    if (host.ends_with('.')) host.remove_suffix(1);
    // The length test comes first because size() - 8 would wrap around for a shorter host.
    return !(host.size() >= 8 && core::ascii_iequals(host.substr(host.size() - 8), ".invalid"));
}

std::string pack_archive_name() { return "tessaloo-pack-" + std::string(kPackVersion) + "-x86_64.tar.gz"; }

std::string pack_url(const DownloadSettings& settings) {
    std::string url = settings.pack_url_template;
    constexpr std::string_view placeholder = "{version}";
    // Replaces each occurrence; the default template has two. The search resumes after the
    // inserted version, so inserted text is never scanned again.
    for (std::size_t at = url.find(placeholder); at != std::string::npos; at = url.find(placeholder, at)) {
        url.replace(at, placeholder.size(), kPackVersion);
        at += kPackVersion.size();
    }
    return url;
}

RootfsSources system_rootfs_sources(DownloadSettings settings) {
    return {std::move(settings), [](std::string_view name) { return plat::env(name); }, curl_transfer()};
}

std::expected<std::string, DownloadFailure> fetch_rootfs(std::string_view folder, const RootfsSources& sources,
                                                         const ProgressSink& progress) {
    const std::string kept = kept_archive_path(folder);
    if (exists(kept)) return kept;
    // A variable that is set but empty counts as unset. One that names a missing file is an error
    // and doesn't fall through to the download, so a mistyped path is noticed.
    if (auto local = sources.env(kRootfsVariable); local && !local->empty()) {
        if (!exists(*local)) return std::unexpected(DownloadFailure{DownloadCause::step_failed, *local + " doesn't exist"});
        // An archive is imported only with its digest beside it, and only when that digest is its own.
        auto checksum = core::read_file(*local + ".sha256", kMaxChecksumFile);
        // A checksum file that couldn't be read becomes an empty word, which the digest test below
        // turns down with the same message as a malformed one. The view points into checksum,
        // which lives until the block ends.
        const std::string_view expected = checksum ? first_word(*checksum) : std::string_view();
        if (!is_sha256_text(expected))
            return std::unexpected(
                DownloadFailure{DownloadCause::step_failed, "The pack archive has no checksum beside it"});
        if (!file_has_digest(*local, expected)) return std::unexpected(DownloadFailure{DownloadCause::damaged_download, ""});
        return *local;
    }
    const std::string url = pack_url(sources.settings);
    if (!download_is_configured(url, sources.settings.pack_digest))
        return std::unexpected(DownloadFailure{DownloadCause::no_published_pack, ""});
    const std::string destination = in_folder(folder, pack_archive_name());
    if (auto done = download_verified(url, destination, 0, sources.settings.pack_digest, sources.transfer, progress); !done)
        return std::unexpected(done.error());
    return destination;
}

// Works in the order reuse, fetch to the partial name, hash, rename, so an interrupted fetch never
// leaves half a file under the destination's name.
std::expected<void, DownloadFailure> download_verified(std::string_view url, std::string_view destination,
                                                       std::uint64_t size, std::string_view digest,
                                                       const Transfer& transfer, const ProgressSink& progress) {
    if (file_has_digest(destination, digest)) return {};
    // The reuse test is also false for a malformed digest; stopping here avoids a long fetch that
    // no result could satisfy.
    if (!is_sha256_text(digest)) return std::unexpected(DownloadFailure{DownloadCause::damaged_download, ""});
    const std::filesystem::path target = core::path_from_utf8(destination);
    std::filesystem::path part = target;
    // Only the last extension is swapped: "a.tar.gz" becomes "a.tar.part". Staying in the same
    // folder lets the rename below work without copying between volumes.
    part.replace_extension("part");
    const std::string part_text = core::path_to_utf8(part);
    progress(true, 0);
    auto fetched = transfer(url, part_text, size, digest, progress);
    std::error_code error;
    if (!fetched) {
        std::filesystem::remove(part, error);
        // A Transfer reports errors as text only, so the word "checksum" in it is what marks a
        // damaged file. A new Transfer must use that word for a mismatch, or it is reported as
        // download_failed.
        if (fetched.error().find("checksum") != std::string::npos)
            return std::unexpected(DownloadFailure{DownloadCause::damaged_download, ""});
        return std::unexpected(DownloadFailure{DownloadCause::download_failed, fetched.error()});
    }
    // The final name only for bytes whose digest matched, whoever fetched them.
    if (!file_has_digest(part_text, digest)) {
        std::filesystem::remove(part, error);
        return std::unexpected(DownloadFailure{DownloadCause::damaged_download, ""});
    }
    // An older destination whose digest didn't match may still be there; the rename replaces it.
    std::filesystem::rename(part, target, error);
    if (error) {
        std::filesystem::remove(part, error);
        return std::unexpected(DownloadFailure{DownloadCause::download_failed, error.message()});
    }
    return {};
}

std::expected<std::string, DownloadFailure> download_wsl_installer(std::string_view folder,
                                                                   const DownloadSettings& settings,
                                                                   const Transfer& transfer,
                                                                   const ProgressSink& progress) {
    // Tested before download_verified, which would report a missing digest as damaged_download and
    // hide that the manual route is wanted.
    if (!is_sha256_text(settings.installer_digest))
        return std::unexpected(DownloadFailure{DownloadCause::no_installer, ""});
    const std::string destination = in_folder(folder, kInstallerName);
    if (auto done = download_verified(kInstallerUrl, destination, kInstallerSize, settings.installer_digest, transfer,
                                      progress);
        !done)
        return std::unexpected(done.error());
    return destination;
}

}  // namespace pack
