#pragma once
// The crash log: when the GUI stops on a fatal error, one record is appended
// to crash.log in the settings folder, so that the user can send it in after
// the window has vanished. It holds the time, the version, where the error
// happened and its message; never environment values or other user data.

#include <cstdint>
#include <string>

#include "core/fatal.h"

namespace app {

inline constexpr char program_version[] = "0.1.1";

// "unix time <seconds>, tessaloo 0.1.1: <report>\n"; negative times give 0.
std::string crash_record(std::int64_t unix_seconds, const core::FatalReport& report);

// Appends the record to <settings_dir>/crash.log, creating the folder; every
// failure is ignored.
void write_crash_log(const std::string& settings_dir, const core::FatalReport& report);

// Wraps the current fatal-error handler: the record is written first, then the
// previous handler runs with the same report. Uncaught exceptions go the same way.
void install_crash_log(std::string settings_dir);

}  // namespace app
