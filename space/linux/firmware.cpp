/*
 * Turns what the hardware reports into instructions for switching virtualization on, and carries
 * out the restart they call for. probe_hardware collects the facts, and firmware_help_steps words
 * them as four steps. write_bios_json and read_bios_steps carry those steps across the restart
 * through a file in the pack folder, which delete_bios_json removes. The two restart functions get
 * the call that does the work as a parameter and only translate its outcome.
 */
#include "space/linux/firmware.h"

#include <filesystem>
#include <vector>

#include "core/file.h"
#include "core/json.h"
#include "core/path.h"
#include "core/text.h"
#include "plat/virt.h"

namespace pack {

namespace {

constexpr std::size_t kMaxBiosJson = 64 * 1024;

// Splits at everything except ASCII letters and digits, and lowers the case: "ASUSTeK COMPUTER
// INC." gives "asustek", "computer", "inc". Bytes outside ASCII also act as separators.
std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) {
            word.push_back(lower);
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is cleared before the next word
            // is gathered.
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

std::string replace_spaces(std::string_view text, std::string_view with) {
    std::string out;
    for (char c : text) {
        if (c == ' ') out += with;
        else out.push_back(c);
    }
    return out;
}

std::string bios_path(std::string_view folder) {
    return core::path_to_utf8(core::path_from_utf8(folder) / "bios.json");
}

}  // namespace

// Compares whole words, so a short entry such as "hp" can't match inside a longer name. The
// table's order decides when a text fits several rules. The result's views point at string
// literals and stay valid for the whole run.
std::optional<PcMaker> find_pc_maker(std::string_view maker) {
    struct Rule {
        std::string_view word;  // "" for the substring rule
        PcMaker maker;
    };
    static constexpr Rule rules[] = {
        {"dell", {"Dell", "F2"}},         {"alienware", {"Dell", "F2"}},     {"hp", {"HP", "Esc F10"}},
        {"hewlett", {"HP", "Esc F10"}},   {"lenovo", {"Lenovo", "F1 F2"}},   {"asustek", {"ASUS", "F2 Del"}},
        {"asus", {"ASUS", "F2 Del"}},     {"acer", {"Acer", "F2"}},          {"", {"MSI", "Del"}},
        {"msi", {"MSI", "Del"}},          {"gigabyte", {"Gigabyte", "Del"}}, {"asrock", {"ASRock", "F2 Del"}},
        {"samsung", {"Samsung", "F2"}},   {"toshiba", {"Toshiba", "F2"}},    {"dynabook", {"Toshiba", "F2"}},
        {"intel", {"Intel", "F2"}},       {"framework", {"Framework", "F2"}}, {"huawei", {"Huawei", "F2"}},
    };
    const std::vector<std::string> words = words_of(maker);
    std::string lower(maker);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const Rule& rule : rules) {
        // "Micro-Star" would be split at its hyphen and never match as one word, so this rule
        // searches the lowered full text instead.
        if (rule.word.empty()) {
            if (lower.find("micro-star") != std::string::npos) return rule.maker;
            continue;
        }
        for (const std::string& word : words)
            if (word == rule.word) return rule.maker;
    }
    return std::nullopt;
}

// The processor's vendor text is compared exactly, with case. "AMDisbetter!" is the text some
// early AMD processors give.
std::uint8_t cpu_vendor_of(std::string_view vendor_text) {
    if (vendor_text == "GenuineIntel") return 0;
    if (vendor_text == "AuthenticAMD" || vendor_text == "AMDisbetter!") return 1;
    return 2;
}

// When the firmware's answer couldn't be read, supported isn't consulted and UEFI alone is enough.
// With a good read, a value of 3 allows the restart and 2 doesn't, because its lowest bit is
// clear.
bool can_restart_to_firmware(const plat::FirmwareCapability& capability) {
    return capability.uefi && (!capability.read_ok || (capability.supported & 1u) != 0);
}

HardwareProbe probe_hardware() {
    HardwareProbe probe;
    probe.can_restart_to_firmware = can_restart_to_firmware(plat::firmware_capability());
    if (auto maker = plat::pc_maker()) {
        const std::string_view trimmed = core::trim_white_space(*maker);
        // A maker text of nothing but white space leaves the field unset, so the help falls back
        // to the generic keys.
        if (!trimmed.empty()) probe.maker = std::string(trimmed);
    }
    probe.cpu_vendor = cpu_vendor_of(plat::cpu_vendor_text());
    return probe;
}

std::string_view firmware_option_name(std::uint8_t cpu_vendor) {
    if (cpu_vendor == 0) return "Intel Virtualization Technology (VT-x)";
    if (cpu_vendor == 1) return "SVM Mode (AMD-V)";
    return "Virtualization Technology";
}

// Only the first two steps vary. The first prefers the restart button, then the known maker's
// keys, then the generic list. For a Lenovo PC without the button, "F1 F2" becomes "press F1 or
// F2".
std::array<std::string, 4> firmware_help_steps(const HardwareProbe& probe) {
    std::string first;
    const std::optional<PcMaker> maker = probe.maker ? find_pc_maker(*probe.maker) : std::nullopt;
    if (probe.can_restart_to_firmware) {
        first = "Press Restart into BIOS settings. Your PC restarts into its settings.";
    } else if (maker) {
        first = "Restart your PC and press " + replace_spaces(maker->keys, " or ") + " again and again as it starts (on " +
                std::string(maker->name) + " PCs), until its settings open.";
    } else {
        first = "Restart your PC and press its settings key again and again as it starts (" +
                replace_spaces(kGenericSetupKeys, ", ") + ").";
    }
    return {first,
            "Find " + std::string(firmware_option_name(probe.cpu_vendor)) +
                ". It's usually in an \"Advanced\", \"CPU Configuration\" or \"Security\" menu.",
            "Set it to Enabled.",
            "Save and exit (often F10). When Windows is back, tessaloo checks again and goes on by itself."};
}

bool write_bios_json(const FirmwareHelp& help, std::string_view folder) {
    std::error_code ignored;
    // A failure here isn't reported on its own: without the folder the write below fails, and that
    // gives the false result.
    std::filesystem::create_directories(core::path_from_utf8(folder), ignored);
    core::Json object = core::Json::object();
    // With nothing to name, the key is left out instead of being written as null.
    if (help.what) object.set("what", core::Json::string(*help.what));
    core::Json steps = core::Json::array();
    for (const std::string& step : help.steps) steps.push(core::Json::string(step));
    object.set("steps", std::move(steps));
    return core::write_file_atomic(bios_path(folder), core::json_to_text(object) + "\n").has_value();
}

// Gives all four steps or nothing: a missing, oversized or malformed file, a different number of
// steps, or a step that isn't a string gives no result, so the caller never shows a partial list.
// The "what" entry isn't read back here.
std::optional<std::array<std::string, 4>> read_bios_steps(std::string_view folder) {
    auto text = core::read_file(bios_path(folder), kMaxBiosJson);
    if (!text) return std::nullopt;
    auto json = core::json_parse(*text);
    if (!json) return std::nullopt;
    // These pointers lead into json, which has to stay alive until the steps are copied out.
    const core::Json* steps = json->get("steps");
    const core::JsonArray* items = steps ? steps->as_array() : nullptr;
    if (!items || items->size() != 4) return std::nullopt;
    std::array<std::string, 4> out;
    for (std::size_t i = 0; i < 4; ++i) {
        const core::JsonText* step = (*items)[i].as_string();
        if (!step) return std::nullopt;
        out[i] = step->str();
    }
    return out;
}

void delete_bios_json(std::string_view folder) {
    // A file that is already gone is no error, so this can be called whether or not steps were
    // saved.
    std::error_code ignored;
    std::filesystem::remove(core::path_from_utf8(bios_path(folder)), ignored);
}

// An unknown program path fails before any prompt appears.
std::uint8_t restart_into_firmware(const std::optional<std::string>& program,
                                   const std::function<plat::ElevatedRun(std::string_view, std::string_view)>& elevated) {
    if (!program || program->empty()) return kRestartFailed;
    const plat::ElevatedRun run = elevated(*program, "--pack-firmware-restart");
    // While nothing was launched, code holds the reason, and only a declined prompt is told apart
    // from other failures. After a launch, code is the run's own result, and 0 alone means
    // accepted.
    if (!run.launched) return run.code == plat::kElevationDeclined ? kRestartPromptClosed : kRestartFailed;
    return run.code == 0 ? kRestartAccepted : kRestartFailed;
}

std::optional<std::string> restart_pc(const std::function<std::optional<int>(const std::vector<std::string>&)>& shutdown) {
    // An empty optional never equals 0, so a shutdown command that couldn't be run gives the same
    // words as one that returned an error.
    if (shutdown({"/r", "/t", "0"}) == 0) return std::nullopt;
    return "Windows didn't restart. Restart your PC from the Start menu.";
}

}  // namespace pack
