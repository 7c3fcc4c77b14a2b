/*
 * Takes one snapshot of what Windows offers the pack by asking each callable in FeatureSources and
 * folding the answers into a FeatureCheck. The sources are plain functions, so a test can supply
 * its own, while system_feature_sources binds the real ones. Text from wsl.exe and PowerShell goes
 * through small parsers that give nothing, or "not determined", for input they don't recognize. A
 * check runs its sources one after another on the calling thread and can block as long as
 * PowerShell is allowed to run.
 */
#include "space/linux/features.h"

#include <charconv>
#include <chrono>
#include <vector>

#include "core/names.h"
#include "core/utf8.h"
#include "plat/captured.h"
#include "plat/paths.h"
#include "plat/search_path.h"
#include "plat/virt.h"

namespace pack {

namespace {

// PowerShell's start and one CIM query take seconds; a slow machine's first
// start of PowerShell can take a minute. Past this it is ended as hung.
constexpr std::chrono::minutes kPowerShellLimit{2};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A test switch is on only when its value is exactly "1".
bool switch_on(const FeatureSources& sources, std::string_view name) {
    // Calling an empty std::function throws, so each source is tested before use, here and in
    // check_features.
    if (!sources.env) return false;
    const std::optional<std::string> value = sources.env(name);
    return value && *value == "1";
}

}  // namespace

// "3.0.5" gives {3, 0, 5, 0}; "3" alone, "3..5" and "3.0." give nothing, the last two because a
// part is empty.
std::optional<Version4> parse_version4(std::string_view text) {
    text = core::trim_white_space(text);
    Version4 version{};
    std::size_t count = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        std::string_view part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // Turns down a fifth part before it could be written past the end of the array.
        if (count == version.size()) return std::nullopt;
        // std::from_chars doesn't accept a plus sign, so one is taken off first; a second one
        // fails the digit test.
        if (part.starts_with('+')) part.remove_prefix(1);
        if (part.empty()) return std::nullopt;
        for (char c : part)
            if (!is_digit(c)) return std::nullopt;
        std::uint32_t value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // A part above 4294967295 is out of range for from_chars and makes the whole version
        // invalid instead of wrapping.
        if (error != std::errc{} || end != part.data() + part.size()) return std::nullopt;
        version[count++] = value;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (count < 2) return std::nullopt;
    return version;
}

std::optional<Version4> wsl_version_in(std::string_view output) {
    std::string_view line;
    for (std::size_t start = 0; start <= output.size();) {
        // CR and LF each end a piece, so a "\r\n" pair leaves an empty piece that is passed over
        // as blank.
        const std::size_t end = output.find_first_of("\r\n", start);
        const std::string_view piece = output.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!core::trim_white_space(piece).empty()) {
            line = core::trim_white_space(piece);
            break;
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    for (std::size_t at = 0; at < line.size();) {
        if (!is_digit(line[at]) && line[at] != '.') {
            ++at;
            continue;
        }
        const std::size_t start = at;
        while (at < line.size() && (is_digit(line[at]) || line[at] == '.')) ++at;
        std::string_view run = line.substr(start, at - start);
        while (run.starts_with('.')) run.remove_prefix(1);
        while (run.ends_with('.')) run.remove_suffix(1);
        if (run.find('.') == std::string_view::npos) continue;
        return parse_version4(run);
    }
    return std::nullopt;
}

// The output is trimmed because PowerShell ends it with a line break, and then has to match
// exactly: "1\r\n" gives 0, while "12" or an empty output gives 2.
std::uint8_t vmp_state_from(const std::optional<std::string>& output) {
    if (!output) return 2;
    const std::string text = core::valid_utf8(*output);
    const std::string_view state = core::trim_white_space(text);
    if (state == "1") return 0;
    if (state == "2") return 1;
    return 2;
}

FeatureCheck check_features(const FeatureSources& sources) {
    FeatureCheck check;
    check.hypervisor_present = sources.hypervisor_present && sources.hypervisor_present();
    // A running hypervisor itself depends on the processor's virtualization, so it counts as proof
    // even when the firmware source says no. That is why it is read first. The test switch
    // overrides both but leaves hypervisor_present as read.
    check.virtualization_on =
        !switch_on(sources, "TESSALOO_PACK_TEST_FIRMWARE_OFF") &&
        ((sources.firmware_virtualization && sources.firmware_virtualization()) || check.hypervisor_present);
    if (switch_on(sources, "TESSALOO_PACK_TEST_ENABLE_FAIL"))
        check.vmp_state = 1;
    else
        check.vmp_state = vmp_state_from(sources.vmp_install_state ? sources.vmp_install_state() : std::nullopt);

    // The state climbs only as far as the evidence goes: a run that started gives 1, and a
    // successful one with a readable version gives 2. Below 2, wsl_version stays all zeros and the
    // verdict stays 255, so look at wsl_state before using the version.
    const WslRun run = sources.run_wsl ? sources.run_wsl({"--version"}) : WslRun{};
    if (run.started) {
        check.wsl_state = 1;
        if (run.success)
            if (auto version = wsl_version_in(run.text)) {
                check.wsl_state = 2;
                check.wsl_version = *version;
                check.version_verdict = *version < kRequiredWsl ? 1 : 0;
            }
    }
    check.pack_registered = sources.pack_registered && sources.pack_registered();
    return check;
}

FeatureSources system_feature_sources() {
    FeatureSources sources;
    sources.firmware_virtualization = plat::virtualization_enabled_in_firmware;
    sources.hypervisor_present = plat::hypervisor_present;
    sources.vmp_install_state = read_vmp_install_state;
    sources.run_wsl = run_wsl;
    sources.pack_registered = pack_is_registered;
    sources.env = [](std::string_view name) { return plat::env(name); };
    return sources;
}

FeatureCheck check_features() { return check_features(system_feature_sources()); }

std::optional<std::string> read_vmp_install_state() {
    auto program = plat::find_program_on_path("powershell");
    if (!program) return std::nullopt;
    plat::CapturePlan plan;
    plan.program = *program;
    // Without a profile, the user's own start-up script can't add text to the number;
    // non-interactive mode keeps PowerShell from waiting at a prompt.
    plan.args = {"-NoProfile", "-NonInteractive", "-Command",
                 "(Get-CimInstance Win32_OptionalFeature -Filter \"Name='VirtualMachinePlatform'\").InstallState"};
    auto run = plat::run_captured(plan, kPowerShellLimit);
    // Output from a run that hit the limit is dropped, since it may be cut short. The exit code
    // isn't looked at; vmp_state_from judges the text alone.
    if (!run || run->timed_out) return std::nullopt;
    return run->output;
}

}  // namespace pack
