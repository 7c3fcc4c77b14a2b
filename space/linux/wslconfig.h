#pragma once
// The settings file WSL reads for every distribution of the user,
// .wslconfig in the profile folder. The pack only ever adds a setting the
// user ticked and the file lacks: it never changes or removes a line, and
// never rewrites a file that is not plain text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pack {

// The settings the pack offers, by id.
inline constexpr std::uint8_t kMemoryReclaim = 0;
inline constexpr std::uint8_t kSparseDisk = 1;
inline constexpr std::uint8_t kMemoryLimit = 2;
inline constexpr std::uint8_t kMirroredNetwork = 3;
inline constexpr std::uint8_t kSettingCount = 4;
// Mirrored networking needs this Windows build or a later one.
inline constexpr std::uint32_t kMirroredBuild = 22621;
// A .wslconfig larger than this is not read.
inline constexpr std::size_t kMaxWslConfig = 1024 * 1024;

struct WslSetting {
    std::string_view section;
    std::string_view key;
};
WslSetting wsl_setting(std::uint8_t id);
std::string setting_value(std::uint8_t id, std::uint32_t memory_gb);
std::string setting_label(std::uint8_t id, std::uint32_t memory_gb);
std::string_view setting_description(std::uint8_t id);

struct WslSnapshot {
    std::vector<std::uint8_t> present;  // ids whose key the file has, in id order
    std::uint32_t build = 0;            // Windows build, 0 when unknown
    std::uint32_t memory_gb = 2;        // the suggested memory limit
    friend bool operator==(const WslSnapshot&, const WslSnapshot&) = default;
};

// The ids offered on this Windows build.
std::vector<std::uint8_t> offered_settings(std::uint32_t build);

// Whether a line of `section` (ASCII case ignored) sets `key`; a line
// commented with "#" or ";" does not.
bool key_in_section(std::string_view text, std::string_view section, std::string_view key);

// A quarter of the memory in whole GiB, kept between 2 and 16 (2 unknown).
std::uint32_t suggested_memory_gb(std::uint64_t physical_bytes);
// The build number text, trimmed, one "+" allowed; 0 when it does not parse.
std::uint32_t parse_build(const std::optional<std::string>& text);

// The snapshot of a file's text on a machine with this build and memory.
WslSnapshot snapshot_of(std::string_view text, std::uint32_t build, std::uint64_t physical_bytes);
// The user's file, build and memory; an unreadable file reads as empty.
WslSnapshot read_wsl_snapshot();

// The text with each ticked setting the text lacks added to its section
// (made when missing), in the line ending the text uses; `added` lists
// "section.key" in tick order.
struct EditedConfig {
    std::string text;
    std::vector<std::string> added;
};
EditedConfig add_settings_to_text(std::string text, const std::vector<std::uint8_t>& ids, std::uint32_t memory_gb);

struct Added {
    std::vector<std::string> settings;  // empty: nothing to add, nothing written
};
struct NotAdded {
    std::string error;
};
using SettingsResult = std::variant<Added, NotAdded>;

// Adds the ticked settings to the .wslconfig of `profile` (none: the user
// folder is not known), writing a new file beside it and renaming it over.
SettingsResult add_wsl_settings_in(const std::optional<std::string>& profile, const std::vector<std::uint8_t>& ids,
                                   std::uint32_t memory_gb);
// The same in USERPROFILE.
SettingsResult add_wsl_settings(const std::vector<std::uint8_t>& ids, std::uint32_t memory_gb);

}  // namespace pack
