#pragma once
// What the Linux pack's set-up asks of Windows beyond starting programs:
// a program started with the administrator's rights (the user is asked
// first) and the firmware's support for a restart into its settings. Other
// systems have no pack and say so.

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// The words the pack shows where it cannot run.
inline constexpr std::string_view kPackOnlyOnWindows = "The Linux pack is only available on Windows.";

// A launch error of 1223 is the user declining the prompt.
inline constexpr std::uint32_t kElevationDeclined = 1223;
struct ElevatedRun {
    bool launched = false;  // false: `code` is the launch error
    std::uint32_t code = 0; // the exit code, or the launch error
};
// Starts the program elevated and hidden with the argument text, and waits
// for it without a limit.
ElevatedRun run_elevated(std::string_view program, std::string_view arguments);

struct FirmwareCapability {
    bool uefi = false;
    bool read_ok = false;
    std::uint64_t supported = 0;  // OsIndicationsSupported, 0 when not read
};
FirmwareCapability firmware_capability();

}  // namespace plat
