/*
 * Drives wsl.exe for the pack's distribution and reads what it prints. run_wsl launches the
 * program and decodes its output; the steps that stop, import, remove or unregister the pack take
 * such a runner as an argument, which there hides the function of the same name. wsl_failure
 * reduces a run to an error line or nothing. Removal with the data kept leaves an archive in the
 * pack's folder, and a successful import from that path deletes it.
 */
#include "space/linux/wsl.h"

#include <chrono>
#include <cstdint>
#include <filesystem>

#include "core/names.h"
#include "core/text.h"
#include "core/utf8.h"
#include "core/path.h"
#include "plat/captured.h"
#include "plat/paths.h"
#include "plat/runonce.h"
#include "plat/search_path.h"
#include "plat/virt.h"

namespace pack {

namespace {

// wsl.exe's listing, version and terminate answer in seconds, after the
// minute or two that a first start of WSL itself can take; past this limit
// it is ended as hung.
constexpr std::chrono::minutes kWslLimit{5};

// The text's words, split at runs of white space (Unicode's as well).
std::vector<std::string_view> words_of(std::string_view text) {
    // The views point into `text`, which must outlive them. `start` is npos between words: " a
    // bc" yields "a" at the blank after it, and "bc" only after the loop.
    std::vector<std::string_view> words;
    std::size_t start = std::string_view::npos;
    for (std::size_t at = 0; at < text.size();) {
        const core::DecodedChar ch = core::decode_utf8(text, at);
        const bool space = core::is_white_space(ch.code);
        if (space && start != std::string_view::npos) {
            words.push_back(text.substr(start, at - start));
            start = std::string_view::npos;
        } else if (!space && start == std::string_view::npos) {
            start = at;
        }
        at += ch.length;
    }
    if (start != std::string_view::npos) words.push_back(text.substr(start));
    return words;
}

}  // namespace

// wsl.exe commonly prints UTF-16 with the low byte first, where Latin text has a zero in every
// second byte. One zero byte anywhere therefore selects that reading; without one the bytes are
// taken as UTF-8.
std::string decode_wsl_output(std::string_view bytes) {
    if (bytes.find('\0') == std::string_view::npos) return core::valid_utf8(bytes);
    std::size_t at = 0;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
        at = 2;
    std::string out;
    auto unit_at = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    };
    // Needs both bytes of a unit, so an odd last byte is dropped.
    for (; at + 1 < bytes.size(); at += 2) {
        std::uint32_t unit = unit_at(at);
        // Joins a surrogate pair: D83D and DE00 give 10000 + (3D << 10) + 200 = 1F600, all in hex.
        // The extra step of 2 here and the loop's own pass over both units.
        if (unit >= 0xD800 && unit < 0xDC00 && at + 3 < bytes.size()) {
            const std::uint32_t low = unit_at(at + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                core::append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                at += 2;
                continue;
            }
        }
        if (unit >= 0xD800 && unit < 0xE000) unit = core::replacement_char;  // a lone surrogate
        if (unit != 0) core::append_utf8(out, unit);
    }
    return out;
}

// Joins the output's words with single blanks into one line. A failed run that printed nothing
// gives an empty string, which still means failure: test the optional, not the text.
std::optional<std::string> wsl_failure(const WslRun& run) {
    if (!run.started) return "wsl.exe could not be started";
    if (run.success) return std::nullopt;
    std::string line;
    for (std::string_view word : words_of(run.text)) {
        if (!line.empty()) line += ' ';
        line += word;
    }
    return line;
}

PackListing pack_in_listing(std::string_view listing) {
    bool header = true;
    std::size_t start = 0;
    while (start < listing.size()) {
        std::size_t end = listing.find('\n', start);
        if (end == std::string_view::npos) end = listing.size();
        std::string_view line = listing.substr(start, end - start);
        start = end + 1;
        if (core::trim_white_space(line).empty()) continue;
        // The first line that is not blank is skipped by position, whatever it says.
        if (header) {  // "  NAME  STATE  VERSION"
            header = false;
            continue;
        }
        line = core::trim_white_space(line);
        while (!line.empty() && line.front() == '*') line.remove_prefix(1);  // the default's marker
        const auto words = words_of(line);
        // Compares the whole first word, so a distribution whose name only begins like the pack's
        // does not match.
        if (words.size() < 2 || !core::ascii_iequals(words[0], kDistribution)) continue;
        return core::ascii_iequals(words[1], "Running") ? PackListing::Running : PackListing::NotRunning;
    }
    return PackListing::NotListed;
}

bool names_hold_pack(const std::vector<std::string>& names) {
    for (const std::string& name : names)
        if (core::ascii_iequals(core::trim_white_space(name), kDistribution)) return true;
    return false;
}

bool pack_is_registered() { return names_hold_pack(plat::wsl_distribution_names()); }

// Terminates only a pack listed as running; one that is stopped or not listed already counts as
// success.
std::optional<std::string> stop_pack_distro(const WslRunner& run_wsl) {
    const WslRun listing = run_wsl({"-l", "-v"});
    if (!listing.started) return "wsl.exe could not be started";
    if (!listing.success) return std::string(core::trim_white_space(listing.text));
    if (pack_in_listing(listing.text) != PackListing::Running) return std::nullopt;
    return wsl_failure(run_wsl({"--terminate", std::string(kDistribution)}));
}

namespace {

std::string in_folder(std::string_view folder, std::string_view name) {
    return core::path_to_utf8(core::path_from_utf8(folder) / core::path_from_utf8(name));
}

}  // namespace

std::string pack_folder() {
    std::string base;
    if (auto local = plat::local_data_base())
        base = *local;
    else
        base = in_folder(plat::settings_dir(), "local");
    return in_folder(in_folder(base, "tessaloo"), "pack");
}

std::string kept_archive_path(std::string_view folder) { return in_folder(folder, "kept.tar"); }

// Drops the result, as it serves to clean up after a failed import, whose own error is the one
// reported.
void unregister_pack(const WslRunner& run_wsl) { (void)run_wsl({"--unregister", std::string(kDistribution)}); }

std::expected<void, std::string> import_pack(const WslRunner& run_wsl, std::string_view folder,
                                             std::string_view archive) {
    const std::string disk = in_folder(folder, "disk");
    std::error_code error;
    std::filesystem::create_directories(core::path_from_utf8(disk), error);
    if (error) return std::unexpected(error.message());
    if (auto failed = wsl_failure(
            run_wsl({"--import", std::string(kDistribution), disk, std::string(archive), "--version", "2"})))
        return std::unexpected(*failed);
    const std::filesystem::path kept = core::path_from_utf8(kept_archive_path(folder));
    // Only the kept archive is deleted, and only after the import succeeded, so a failed one can
    // be tried again with the data still there. Another archive stays. The paths are compared as
    // text, without asking the disk.
    if (core::path_from_utf8(archive).lexically_normal() == kept.lexically_normal())
        std::filesystem::remove(kept, error);
    return {};
}

// The export must come first, because unregistering deletes the distribution's files. A failure in
// either step returns before the clean-up below.
std::expected<void, std::string> remove_pack(const WslRunner& run_wsl, std::string_view folder, bool keep_data) {
    std::error_code ignored;
    if (keep_data) {
        std::filesystem::create_directories(core::path_from_utf8(folder), ignored);
        const std::string kept = kept_archive_path(folder);
        if (auto failed = wsl_failure(run_wsl({"--export", std::string(kDistribution), kept}))) {
            std::filesystem::remove(core::path_from_utf8(kept), ignored);  // half an export is no saved data
            return std::unexpected("The pack's data couldn't be saved, so nothing was removed. (" + *failed + ")");
        }
    }
    if (auto failed = wsl_failure(run_wsl({"--unregister", std::string(kDistribution)})))
        return std::unexpected("The pack couldn't be removed. Close what uses it and try again. (" + *failed + ")");
    // The pack is already gone here, so errors in clearing the leftovers are ignored. kept.tar is
    // not among them.
    std::filesystem::remove_all(core::path_from_utf8(in_folder(folder, "disk")), ignored);
    std::filesystem::remove(core::path_from_utf8(in_folder(folder, "setup.json")), ignored);
    (void)plat::set_runonce_command(std::nullopt);
    return {};
}

WslRun run_wsl(const std::vector<std::string>& args) {
    auto program = plat::find_program_on_path("wsl");
    if (!program) return {};
    plat::CapturePlan plan;
    plan.program = *program;
    plan.args = args;
    auto run = plat::run_captured(plan, kWslLimit);
    if (!run) return {};
    // A run ended at the time limit counts as failed whatever its exit code.
    return {true, !run->timed_out && run->exit_code == 0, decode_wsl_output(run->output)};
}

}  // namespace pack
