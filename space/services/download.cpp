/*
 * Downloads a file by running curl as a captured child process, then accepts it only if its
 * SHA-256 matches the expected one. Progress is read from the size of the growing file, and the
 * same periodic check is where cancelling takes effect. Once curl has been asked to run, each way
 * of failing deletes the target, so a file left in place after success has passed the check. The
 * digest and the System32 lookup are also usable on their own.
 */
#include "space/services/download.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "core/path.h"
#include "core/sha256.h"
#include "core/text.h"
#include "plat/captured.h"
#include "plat/host.h"
#include "plat/launch.h"
#include "plat/search_path.h"

namespace services {

namespace {

constexpr std::string_view kCancelled = "Cancelled.";

// curl's first words on standard error, without its "curl: " labels.
std::string failure_reason(std::string_view errors) {
    // Blank lines are passed over and the first line with text is the answer, so "\ncurl: (6)
    // Could not resolve host\n" gives "(6) Could not resolve host".
    while (!errors.empty()) {
        std::size_t end = errors.find('\n');
        std::string_view line = core::trim(errors.substr(0, end), core::line_blanks);
        errors = end == std::string_view::npos ? std::string_view{} : errors.substr(end + 1);
        if (line.empty()) continue;
        while (line.starts_with("curl: ")) line.remove_prefix(6);
        return std::string(line);
    }
    return "no answer";
}

void delete_file(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

std::expected<std::string, std::string> curl_program() {
    // Windows has its own curl.exe in the system folder; elsewhere it is on PATH.
    if (plat::command_rules().windows_lookup) return system32_program("curl.exe");
    if (auto found = plat::find_program_on_path("curl")) return *found;
    return std::unexpected(std::string("curl was not found on PATH"));
}

// A service's download is a build of a few hundred megabytes: minutes on a
// slow link. Past this curl is ended as hung.
constexpr std::chrono::hours kDownloadLimit{2};

}  // namespace

std::string system32_program_in(const std::optional<std::string>& system_root, std::string_view file_name) {
    std::string path = system_root.value_or("C:\\Windows");
    // A separator is added only where the root lacks one: "D:\Win" and "D:\Win\" both lead to
    // "D:\Win\System32\curl.exe".
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    path += "System32\\";
    path += file_name;
    return path;
}

std::string system32_program(std::string_view file_name) {
    std::optional<std::string> root;
    for (const auto& [name, value] : plat::environment())
        if (core::ascii_iequals(name, "SystemRoot")) root = value;  // Windows names ignore case
    return system32_program_in(root, file_name);
}

// Reads in pieces through one reused buffer, so the memory needed doesn't grow with the file. A
// read error ends it with that error's message, never with the digest of a part.
std::expected<std::string, std::string> sha256_file(std::string_view path) {
    auto file = plat::open_for_reading(path);
    if (!file) return std::unexpected(file.error().message);
    core::Sha256 hasher;
    std::vector<char> piece(kDigestPiece);
    for (;;) {
        auto got = plat::read_stream(*file, piece.data(), piece.size());
        if (!got) return std::unexpected(got.error().message);
        // Zero bytes read is the end of the file; an empty file therefore still gets a valid
        // digest.
        if (*got == 0) break;
        hasher.update(std::string_view(piece.data(), *got));
    }
    return core::hex_lower(hasher.finish());
}

std::expected<void, std::string> download_with_curl(std::string_view url, std::string_view destination,
                                                    std::uint64_t expected_size, std::string_view expected_sha256,
                                                    const std::atomic<bool>& cancel,
                                                    const DownloadProgressReport& progress) {
    const std::filesystem::path target = core::path_from_utf8(destination);
    // Only a web address reaches curl: nothing else may read local files or
    // be taken as one of its options.
    if (!core::ascii_istarts_with(url, "http://") && !core::ascii_istarts_with(url, "https://"))
        return std::unexpected("The download could not start: " + std::string(url) +
                               " is not an http:// or https:// address");
    const std::filesystem::path folder = target.parent_path();
    // A bare file name has no parent path, and create_directories must not be asked to make an
    // empty one.
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) return std::unexpected(core::path_to_utf8(folder) + ": " + error.message());
    }
    // An older file must go before curl starts: its size would be taken for progress.
    delete_file(target);

    auto program = curl_program();
    if (!program) return std::unexpected("The download could not start: " + program.error());
    plat::CapturePlan plan;
    plan.program = *program;
    // -f turns an HTTP error status into a failing exit code, so a server's error page isn't kept
    // as the download. -L follows redirects, and -s with -S drops the progress meter but keeps the
    // error text that failure_reason reads.
    plan.args = {"-fL", "--retry", "2", "-s", "-S", "-o", std::string(destination), std::string(url)};
    // Without a job, nothing could end what curl starts.
    plan.needs_job = true;
    plat::CaptureWatch watch;
    watch.check_every = kDownloadPoll;
    // Returning false ends the run, which comes back below as `stopped`; cancelling is the only
    // case that does so.
    watch.keep_going = [&] {
        if (cancel.load()) return false;
        float fraction = 0;
        if (expected_size > 0) {
            std::error_code error;
            std::uintmax_t size = std::filesystem::file_size(target, error);
            // Until curl has created the file its size can't be read, which counts as nothing
            // downloaded.
            if (error) size = 0;
            // 50 bytes of an expected 200 report 0.25. The cap holds the fraction at 1 when the
            // file outgrows the expected size, and an expected size of 0 keeps it at 0 throughout.
            fraction = static_cast<float>(std::min(1.0, static_cast<double>(size) / static_cast<double>(expected_size)));
        }
        if (progress) progress({DownloadProgress::Stage::Downloading, fraction});
        return true;
    };
    auto run = plat::run_captured(plan, kDownloadLimit, watch);
    if (!run) {
        delete_file(target);
        return std::unexpected("The download could not start: " + run.error().message);
    }
    if (run->stopped) {
        delete_file(target);
        return std::unexpected(std::string(kCancelled));
    }
    if (run->timed_out) {
        delete_file(target);
        return std::unexpected(
            std::string("The download did not finish within 2 hours. Check the connection and try again."));
    }
    // Being stopped and running out of time are dealt with first, so an exit code reaching this
    // test belongs to a curl that ended by itself.
    if (run->exit_code != 0) {
        delete_file(target);
        return std::unexpected("The download failed (" + failure_reason(run->error) +
                               "). Check the connection and try again.");
    }
    if (progress) progress({DownloadProgress::Stage::Checking, 0});
    auto digest = sha256_file(destination);
    if (!digest) {
        delete_file(target);
        return std::unexpected(digest.error());
    }
    // Letter case is ignored, since the digest computed here is lower-case hex and the expected
    // one may be written in capitals.
    if (!core::ascii_iequals(*digest, expected_sha256)) {
        delete_file(target);
        return std::unexpected(std::string(kChecksumMismatch));
    }
    // The periodic check no longer runs once curl has ended, so a cancel made during the hashing
    // is noticed here.
    if (cancel.load()) {
        delete_file(target);
        return std::unexpected(std::string(kCancelled));
    }
    return {};
}

}  // namespace services
