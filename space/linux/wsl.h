#pragma once
// The Linux pack's WSL distribution "tessaloo" as wsl.exe shows it: its
// output decoded (UTF-16 from wsl.exe itself, UTF-8 from the programs it
// runs), a failed run as one line of text, and stopping the distribution
// when it runs. The runs themselves go through a function the caller gives,
// so the rules here are the same on every system.

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pack {

inline constexpr std::string_view kDistribution = "tessaloo";

struct WslRun {
    bool started = false;  // false: wsl.exe did not start (the rest is empty)
    bool success = false;  // it exited with 0
    std::string text;      // its standard output, decoded
};

// Runs wsl.exe with exactly these arguments and waits for it.
using WslRunner = std::function<WslRun(const std::vector<std::string>& args)>;

// UTF-8 when the bytes hold no zero byte, else UTF-16 little-endian (a
// byte-order mark skipped, an odd last byte ignored, zero characters dropped).
std::string decode_wsl_output(std::string_view bytes);

// Success, or the failure as one line: "wsl.exe could not be started", or
// the output with every run of white space made one space.
std::optional<std::string> wsl_failure(const WslRun& run);

enum class PackListing { NotListed, Running, NotRunning };
// What the listing of "wsl.exe -l -v" says of the pack's distribution.
PackListing pack_in_listing(std::string_view listing);

// Whether one of the registered distribution names, trimmed, is the pack's
// in any ASCII letter case.
bool names_hold_pack(const std::vector<std::string>& names);
// Whether the pack's distribution is registered for this user; never fails
// (an unreadable registry counts as not registered).
bool pack_is_registered();

// Terminates the distribution when the listing shows it running; the
// failure text, or none.
std::optional<std::string> stop_pack_distro(const WslRunner& run_wsl);

// The pack's folder: its set-up record, its downloads, the data kept from a
// removed pack (kept.tar) and the distribution's disk (disk).
std::string pack_folder();
std::string kept_archive_path(std::string_view folder);

// Unregisters the distribution, whatever its state; the result is not
// looked at (it clears a half-made import).
void unregister_pack(const WslRunner& run_wsl);

// Imports the archive as the distribution, its disk in the folder. The
// folder's kept.tar is deleted once imported; any other archive stays.
std::expected<void, std::string> import_pack(const WslRunner& run_wsl, std::string_view folder,
                                             std::string_view archive);

// Removes the distribution, exporting its data to kept.tar first when asked
// (a failed export removes nothing and leaves no kept.tar); then its disk,
// the set-up record and the restart command go too.
std::expected<void, std::string> remove_pack(const WslRunner& run_wsl, std::string_view folder, bool keep_data);

}  // namespace pack

namespace pack {

// Starts wsl.exe with the arguments, without a window, keeps its standard
// output (its error output is read and dropped) and waits for it to end; one
// that has not ended within five minutes is ended and counts as failed.
WslRun run_wsl(const std::vector<std::string>& args);

}  // namespace pack
