#pragma once
// The one way the program fetches a file: the system's own curl writes it,
// and it is kept only when its SHA-256 digest is the one expected. A
// destination therefore holds a verified file or nothing.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace services {

struct DownloadProgress {
    enum class Stage { Downloading, Checking };
    Stage stage = Stage::Downloading;
    float fraction = 0;  // while downloading: 0 to 1 of the expected size
};
using DownloadProgressReport = std::function<void(const DownloadProgress&)>;

// How often the cancel flag and the file's size are looked at.
inline constexpr std::chrono::milliseconds kDownloadPoll{250};
// Pieces in which a file is fed to the digest.
inline constexpr std::size_t kDigestPiece = 1024 * 1024;
// The failure of a download whose digest was not the expected one (the file
// is deleted), so that callers can name what was damaged.
inline constexpr std::string_view kChecksumMismatch =
    "The download didn't match its checksum, so it was deleted. Try again.";

// `file_name` in the System32 folder below `system_root` ("C:\Windows" when
// there is none).
std::string system32_program_in(const std::optional<std::string>& system_root, std::string_view file_name);
// The same for this process's SystemRoot.
std::string system32_program(std::string_view file_name);

// The SHA-256 digest of a file (UTF-8 path) as 64 lower-case hexadecimal
// characters, or the system's words for an open or read error.
std::expected<std::string, std::string> sha256_file(std::string_view path);

// Fetches `url` (http or https) into `destination` and checks it against
// `expected_sha256` (hexadecimal, any case). Blocks; `cancel` may be set from
// another thread. Every failure, and a cancel, ends curl with everything it
// started and deletes the file.
std::expected<void, std::string> download_with_curl(std::string_view url, std::string_view destination,
                                                    std::uint64_t expected_size, std::string_view expected_sha256,
                                                    const std::atomic<bool>& cancel,
                                                    const DownloadProgressReport& progress);

}  // namespace services
