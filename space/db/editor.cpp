#include "space/db/editor.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "core/path.h"
#include "core/text.h"
#include "plat/paths.h"
#include "space/services/download.h"

namespace db {
namespace {

namespace fs = std::filesystem;

constexpr int remove_attempts = 10;
constexpr std::chrono::milliseconds remove_pause{150};

fs::path path_of(std::string_view text) { return core::path_from_utf8(text); }

// Where the editor's versions are installed, inside the local folder.
fs::path editor_folder(std::string_view local) { return path_of(local) / "db"; }

std::string program_name() { return plat::program_file_name("tessaloo-db"); }

std::string put_in_place_failed(const std::error_code& error) {
    return "The DB editor could not be put in place: " + error.message();
}

std::string percent_line(float fraction) {
    int percent = static_cast<int>(fraction * 100.0f);
    percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    return "Downloading the DB editor… " + std::to_string(percent) + "%";
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

EditorSource built_in_editor_source() {
    // Settings of the build; until the program is hosted the digest is empty.
    return {"https://downloads.tessaloo.invalid/db/{version}/tessaloo-db.exe", ""};
}

bool is_published(std::string_view address, std::string_view sha256) {
    if (sha256.size() != 64) return false;
    for (char c : sha256)
        if (!is_hex_digit(c)) return false;
    const std::size_t scheme = address.find("://");
    if (scheme == std::string_view::npos) return false;
    std::string_view rest = address.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    std::string_view host = rest;
    if (host.starts_with('[')) {
        host = host.substr(1, host.find(']') == std::string_view::npos ? std::string_view::npos : host.find(']') - 1);
    } else if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
        host = host.substr(0, colon);
    }
    while (host.ends_with('.')) host.remove_suffix(1);
    if (host.empty()) return false;
    const std::string lower = core::ascii_lower(host);
    return lower != "invalid" && !lower.ends_with(".invalid");
}

std::string editor_address(std::string_view address) {
    constexpr std::string_view marker = "{version}";
    std::string out;
    while (true) {
        const std::size_t at = address.find(marker);
        out += address.substr(0, at);
        if (at == std::string_view::npos) return out;
        out += db_editor_version;
        address.remove_prefix(at + marker.size());
    }
}

std::string local_root() {
    if (std::optional<std::string> local = plat::local_data_base())
        return core::path_to_utf8(path_of(*local) / "tessaloo");
    return core::path_to_utf8(path_of(plat::settings_dir()) / "local" / "tessaloo");
}

std::optional<std::string> installed_db_editor(std::string_view local) {
    const fs::path program = editor_folder(local) / std::string(db_editor_version) / program_name();
    std::error_code error;
    if (!fs::is_regular_file(program, error)) return std::nullopt;
    return core::path_to_utf8(program);
}

void install_db_editor(std::string_view local, const EditorSource& source, const std::atomic<bool>& cancel,
                       const EditorReport& report) {
    if (!is_published(source.address, source.sha256)) {
        report(EditorFailed{std::string(not_hosted_text)});
        return;
    }
    const std::string version(db_editor_version);
    const fs::path folder = editor_folder(local);
    const fs::path part = folder / ("." + version + ".part");
    const fs::path staging = folder / ("." + version + ".tmp");
    const fs::path target = folder / version;
    report(EditorProgress{"Downloading the DB editor…"});
    auto progress = [&](const services::DownloadProgress& p) {
        report(EditorProgress{p.stage == services::DownloadProgress::Stage::Checking ? "Checking the download…"
                                                                                     : percent_line(p.fraction)});
    };
    if (auto fetched = services::download_with_curl(editor_address(source.address), core::path_to_utf8(part), 0,
                                                    source.sha256, cancel, progress);
        !fetched) {
        report(EditorFailed{fetched.error() == services::kChecksumMismatch ? std::string(damaged_text) : fetched.error()});
        return;
    }
    std::error_code ignored;
    auto placed = [&]() -> std::expected<void, std::string> {
        std::error_code error;
        fs::remove_all(staging, ignored);
        if (!fs::create_directories(staging, error) || error)
            return std::unexpected(core::path_to_utf8(staging) + ": " +
                                   (error ? error.message() : std::string("it could not be made")));
        fs::rename(part, staging / program_name(), error);
        if (error) {
            fs::remove_all(staging, ignored);
            return std::unexpected(put_in_place_failed(error));
        }
        fs::permissions(staging / program_name(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(target, ignored);
        fs::rename(staging, target, error);
        if (error) {
            fs::remove_all(staging, ignored);
            return std::unexpected(put_in_place_failed(error));
        }
        return {};
    }();
    fs::remove(part, ignored);
    if (!placed) {
        report(EditorFailed{placed.error()});
        return;
    }
    report(EditorProgress{"The DB editor is in place"});
    report(EditorInstalled{version});
}

std::expected<void, std::string> remove_db_editor(std::string_view local) {
    const fs::path folder = editor_folder(local);
    std::string last;
    for (int attempt = 0; attempt < remove_attempts; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(remove_pause);
        std::error_code error;
        fs::remove_all(folder, error);
        if (!error || error == std::errc::no_such_file_or_directory) return {};
        last = error.message();
    }
    return std::unexpected("The DB editor could not be removed (" + last + "). Close the DB view and try again.");
}

}  // namespace db
