#include "app/crash.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/path.h"

namespace app {

std::string crash_record(std::int64_t unix_seconds, const core::FatalReport& report) {
    std::string record = "unix time ";
    record += std::to_string(unix_seconds < 0 ? 0 : unix_seconds);
    record += ", tessaloo ";
    record += program_version;
    record += ": ";
    record += core::fatal_report_text(report);
    record += '\n';
    return record;
}

void write_crash_log(const std::string& settings_dir, const core::FatalReport& report) {
    namespace fs = std::filesystem;
    constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;
    std::error_code ignored;
    fs::path dir = core::path_from_utf8(settings_dir);
    if (!fs::exists(dir, ignored) && fs::create_directories(dir, ignored))
        fs::permissions(dir, fs::perms::owner_all, ignored);  // the settings folder is the user's alone
    const bool is_new = !fs::exists(dir / "crash.log", ignored);
    std::ofstream file(dir / "crash.log", std::ios::binary | std::ios::app);
    if (!file) return;
    if (is_new) fs::permissions(dir / "crash.log", kOwnerOnly, ignored);  // before anything is written
    auto now = std::chrono::system_clock::now().time_since_epoch();
    std::string record = crash_record(std::chrono::duration_cast<std::chrono::seconds>(now).count(), report);
    file.write(record.data(), static_cast<std::streamsize>(record.size()));
}

void install_crash_log(std::string settings_dir) {
    core::FatalHandler previous = core::take_fatal_handler();
    core::set_fatal_handler([dir = std::move(settings_dir), previous](const core::FatalReport& report) {
        write_crash_log(dir, report);
        previous(report);
    });
    core::route_terminate_to_fatal();
}

}  // namespace app
