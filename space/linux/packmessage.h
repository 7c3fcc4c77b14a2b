#pragma once
// A pack message: what a click in a pack dialog, or another panel's pack
// prompt, asks of the pack. Panels raise it as their request; the pack
// applies it (messages.h).

#include <cstdint>
#include <string>

namespace pack {

// Message kinds.
inline constexpr std::uint8_t kAsk = 0;             // another panel names what needs the pack
inline constexpr std::uint8_t kOpenMain = 1;        // "Back", other panels
inline constexpr std::uint8_t kForget = 2;          // other panels: "Later"
inline constexpr std::uint8_t kDoItMyself = 3;
inline constexpr std::uint8_t kDismiss = 4;         // "Later", "Close", "Cancel", a dismissed dialog
inline constexpr std::uint8_t kContinue = 5;        // "Continue", "Retry"
inline constexpr std::uint8_t kReopen = 6;
inline constexpr std::uint8_t kRestartNow = 7;
inline constexpr std::uint8_t kOpenSettings = 8;
inline constexpr std::uint8_t kTickSetting = 9;
inline constexpr std::uint8_t kAddSettings = 10;
inline constexpr std::uint8_t kOpenRemove = 11;
inline constexpr std::uint8_t kToggleKeep = 12;
inline constexpr std::uint8_t kConfirmRemove = 13;
inline constexpr std::uint8_t kNeedsVirtualization = 14;
inline constexpr std::uint8_t kNotNow = 15;
inline constexpr std::uint8_t kRestartForFirmware = 16;

struct PackMessage {
    std::uint8_t kind = kDismiss;
    std::string name;         // kinds 0 and 14
    std::uint8_t setting = 0;  // kind 9
    friend bool operator==(const PackMessage&, const PackMessage&) = default;
};

}  // namespace pack
