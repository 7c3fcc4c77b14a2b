/*
 * Finds which of the offered WSL settings a .wslconfig already has and adds the ticked ones it
 * lacks by editing the text. One line walker serves both the search for a key and the search for a
 * place to insert, so the two agree on where lines end. Writing goes from reading the file through
 * a UTF-8 check to an edit in memory, and the file is replaced only when that edit added
 * something. The snapshot path treats a failed read as empty text, while the writing path reports
 * it unless the file is simply missing. Nothing is kept between calls.
 */
#include "space/linux/wslconfig.h"

#include <algorithm>
#include <charconv>

#include "core/file.h"
#include "core/path.h"
#include "core/text.h"
#include "core/utf8.h"
#include "plat/paths.h"
#include "plat/usage.h"
#include "plat/virt.h"

namespace pack {

namespace {

std::string config_path(const std::string& profile) {
    return core::path_to_utf8(core::path_from_utf8(profile) / ".wslconfig");
}

// trimmed is a view into the walked text, so it must not be used after that text is changed; end
// is an offset into the same text.
struct Line {
    std::string_view trimmed;
    std::size_t end = 0;  // just past its LF (or the text's end)
};

// The text's lines, a CR before the LF dropped; a last line without LF too.
template <class Visit>
void for_each_line(std::string_view text, Visit visit) {
    // For "a\r\nb" the visits are "a" with end 3 and "b" with end 4. Empty text gets no visit, and
    // a final LF adds no extra empty line.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        const std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
        std::string_view line = text.substr(start, (lf == std::string_view::npos ? text.size() : lf) - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        visit(Line{core::trim_white_space(line), end});
        start = end;
    }
}

// The name of a header line ("[name]" or "[name" to the end), trimmed.
std::optional<std::string_view> header_name(std::string_view trimmed) {
    if (!trimmed.starts_with('[')) return std::nullopt;
    trimmed.remove_prefix(1);
    // Whatever follows the "]" is ignored, so "[wsl2] # mine" still names wsl2.
    return core::trim_white_space(trimmed.substr(0, trimmed.find(']')));
}

// Where a line for the section goes: after its last non-empty line, or
// after its header; none when the text has no such section.
std::optional<std::size_t> insertion_point(std::string_view text, std::string_view section) {
    std::optional<std::size_t> point;
    bool inside = false;
    for_each_line(text, [&](const Line& line) {
        // Skipping blank lines keeps the point at the end of the section's block: in
        // "[wsl2]\nmemory=4GB\n\n[experimental]\n" the point for wsl2 is 18, before the blank
        // line.
        if (line.trimmed.empty()) return;
        if (auto name = header_name(line.trimmed)) {
            inside = core::ascii_iequals(*name, section);
            // Taking the header's end at once lets a section without lines receive one. If the
            // section occurs twice, the later one overwrites the point.
            if (inside) point = line.end;
            return;
        }
        if (inside) point = line.end;
    });
    return point;
}

}  // namespace

// An id outside the known ones lands on the networking entry, so a caller with unchecked ids has
// to test them against kSettingCount first.
WslSetting wsl_setting(std::uint8_t id) {
    switch (id) {
        case kMemoryReclaim: return {"experimental", "autoMemoryReclaim"};
        case kSparseDisk: return {"experimental", "sparseVhd"};
        case kMemoryLimit: return {"wsl2", "memory"};
        default: return {"wsl2", "networkingMode"};
    }
}

std::string setting_value(std::uint8_t id, std::uint32_t memory_gb) {
    switch (id) {
        case kMemoryReclaim: return "gradual";
        case kSparseDisk: return "true";
        case kMemoryLimit: return std::to_string(memory_gb) + "GB";
        default: return "mirrored";
    }
}

std::string setting_label(std::uint8_t id, std::uint32_t memory_gb) {
    switch (id) {
        case kMemoryReclaim: return "Give unused memory back to Windows";
        case kSparseDisk: return "Shrink Linux disks as files are deleted";
        case kMemoryLimit: return "Limit Linux to " + std::to_string(memory_gb) + " GB of memory";
        default: return "Mirrored networking";
    }
}

std::string_view setting_description(std::uint8_t id) {
    switch (id) {
        case kMemoryReclaim:
            return "Memory Linux no longer uses goes back to Windows after a while. Applies to all your Linux setups "
                   "on this PC.";
        case kSparseDisk:
            return "New Linux disks give space back to Windows when files are deleted. Applies to all your Linux "
                   "setups on this PC.";
        case kMemoryLimit:
            return "All Linux on this PC shares one machine, so this caps your other Linux setups too.";
        default:
            return "Makes localhost work the same from Windows and Linux. Changes networking for all your Linux "
                   "setups on this PC.";
    }
}

std::vector<std::uint8_t> offered_settings(std::uint32_t build) {
    std::vector<std::uint8_t> ids{kMemoryReclaim, kSparseDisk, kMemoryLimit};
    // The mirrored id is the highest, so the list stays in ascending order; an unknown build (0)
    // leaves it out.
    if (build >= kMirroredBuild) ids.push_back(kMirroredNetwork);
    return ids;
}

bool key_in_section(std::string_view text, std::string_view section, std::string_view key) {
    std::string_view current;
    bool found = false;
    for_each_line(text, [&](const Line& line) {
        // This return leaves only the lambda: the walk still visits the remaining lines, and found
        // makes it pass over them.
        if (found || line.trimmed.empty()) return;
        if (auto name = header_name(line.trimmed)) {
            current = *name;
            return;
        }
        if (!core::ascii_iequals(current, section)) return;
        const std::size_t equals = line.trimmed.find('=');
        if (equals == std::string_view::npos) return;
        if (line.trimmed.starts_with('#') || line.trimmed.starts_with(';')) return;
        // Only the name before the first "=" is compared. The value plays no part, so "memory="
        // with nothing after it counts as present and keeps the user's line.
        if (core::ascii_iequals(core::trim_white_space(line.trimmed.substr(0, equals)), key)) found = true;
    });
    return found;
}

std::uint32_t suggested_memory_gb(std::uint64_t physical_bytes) {
    if (physical_bytes == 0) return 2;
    // Shifting by 32 divides by 4 GiB, which is a quarter of the size in GiB, rounded down. 16 GiB
    // gives 4, 6 GiB gives 1 and is raised to 2, 128 GiB gives 32 and is lowered to 16.
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(physical_bytes >> 32, 2, 16));
}

std::uint32_t parse_build(const std::optional<std::string>& text) {
    if (!text) return 0;
    std::string_view digits = core::trim_white_space(*text);
    // from_chars accepts no leading plus, so it is taken off here. The end check below then
    // refuses trailing characters: "22621" parses, "22621.1" gives 0.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return 0;
    return value;
}

WslSnapshot snapshot_of(std::string_view text, std::uint32_t build, std::uint64_t physical_bytes) {
    WslSnapshot snapshot;
    for (std::uint8_t id = 0; id < kSettingCount; ++id) {
        const WslSetting setting = wsl_setting(id);
        if (key_in_section(text, setting.section, setting.key)) snapshot.present.push_back(id);
    }
    snapshot.build = build;
    snapshot.memory_gb = suggested_memory_gb(physical_bytes);
    return snapshot;
}

WslSnapshot read_wsl_snapshot() {
    std::string text;
    if (auto profile = plat::env("USERPROFILE")) {
        auto read = core::read_file(config_path(*profile), kMaxWslConfig);
        // The text is used only if valid_utf8 returns it unchanged; otherwise it stays empty and
        // no setting is reported as present.
        if (read && core::valid_utf8(*read) == *read) text = std::move(*read);
    }
    return snapshot_of(text, parse_build(plat::windows_build_text()), plat::physical_memory());
}

EditedConfig add_settings_to_text(std::string text, const std::vector<std::uint8_t>& ids, std::uint32_t memory_gb) {
    // One CRLF anywhere selects CRLF for everything added; text without any line break gets LF.
    const std::string ending = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    EditedConfig edit;
    for (std::uint8_t id : ids) {
        if (id >= kSettingCount) continue;
        const WslSetting setting = wsl_setting(id);
        // The check runs on the text as edited so far, so an id listed twice is added once.
        if (key_in_section(text, setting.section, setting.key)) continue;
        const std::string line = std::string(setting.key) + "=" + setting_value(id, memory_gb);
        if (auto point = insertion_point(text, setting.section)) {
            // A last line without a line break must be closed first: "[wsl2]" with a limit of 8
            // becomes "[wsl2]\nmemory=8GB\n", not "[wsl2]memory=8GB".
            std::string inserted = (*point > 0 && text[*point - 1] != '\n') ? ending : std::string();
            inserted += line + ending;
            text.insert(*point, inserted);
        } else {
            // A new section is set off by one blank line: text ending in LF needs one more line
            // break, unfinished text needs two, and empty text none.
            const std::string separator = text.empty() ? "" : text.ends_with('\n') ? ending : ending + ending;
            text += separator + "[" + std::string(setting.section) + "]" + ending + line + ending;
        }
        edit.added.push_back(std::string(setting.section) + "." + std::string(setting.key));
    }
    edit.text = std::move(text);
    return edit;
}

SettingsResult add_wsl_settings_in(const std::optional<std::string>& profile, const std::vector<std::uint8_t>& ids,
                                   std::uint32_t memory_gb) {
    if (!profile || profile->empty()) return NotAdded{"Your user folder wasn't found."};
    const std::string path = config_path(*profile);
    std::string text;
    auto read = core::read_file(path, kMaxWslConfig);
    if (read) {
        text = std::move(*read);
    } else if (!read.error().missing) {
        return NotAdded{path + " couldn't be read: " + read.error().message};
    }
    if (core::valid_utf8(text) != text) return NotAdded{".wslconfig isn't plain text, so tessaloo left it alone."};
    EditedConfig edit = add_settings_to_text(std::move(text), ids, memory_gb);
    if (edit.added.empty()) return Added{};
    if (auto written = core::write_file_atomic(path, edit.text, core::NewFileAccess::usual); !written)
        return NotAdded{path + " couldn't be written: " + written.error()};
    return Added{std::move(edit.added)};
}

SettingsResult add_wsl_settings(const std::vector<std::uint8_t>& ids, std::uint32_t memory_gb) {
    return add_wsl_settings_in(plat::env("USERPROFILE"), ids, memory_gb);
}

}  // namespace pack
