#include "space/agents/routines.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "core/path.h"

namespace agents {

void name_slug(std::string_view text, std::string& out) {
    const std::size_t start = out.size();
    for (unsigned char c : text) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_';
        char next = kept ? static_cast<char>(c) : '-';
        // A multi-byte character is one "-", not one per byte.
        if (c >= 0x80 && (c & 0xC0) == 0x80) continue;
        if (next == '.' && out.size() > start && out.back() == '.') next = '-';
        out.push_back(next);
    }
    if (out.size() > start && out.back() == '.') out.back() = '-';
}

std::vector<core::Json> suggestion_items(std::span<const core::JsonArray* const> arrays) {
    std::vector<core::Json> items;
    for (const core::JsonArray* array : arrays) {
        if (!array) continue;
        for (const core::Json& item : *array) {
            const core::Json* type = item.get("type");
            if (type && type->as_string() && *type->as_string() == "setMode") continue;
            items.push_back(item);
        }
    }
    return items;
}

void changed_files_with_times(std::string_view project, std::span<const ChangedEntry> entries,
                              std::int64_t fallback_time, std::vector<ChangedFile>& out) {
    for (const ChangedEntry& entry : entries) {
        char change = 'M';
        if (entry.first == '?' || entry.second == 'A') change = 'A';
        else if (entry.second == 'D' || entry.first == 'D') change = 'D';
        std::int64_t time = fallback_time;
        if (change != 'D') {
            std::error_code error;
            const auto written =
                std::filesystem::last_write_time(core::path_from_utf8(project) / core::path_from_utf8(entry.path), error);
            if (!error) {
                const auto since_epoch = std::chrono::file_clock::to_sys(written);
                time = std::chrono::duration_cast<std::chrono::seconds>(since_epoch.time_since_epoch()).count();
            }
        }
        out.push_back({entry.path, change, time});
    }
}

std::vector<core::Json> map_count_pairs(std::span<const std::pair<std::uint8_t, std::uint64_t>> counts) {
    std::vector<core::Json> pairs;
    for (const auto& [kind, count] : counts) {
        const std::size_t index = kind < std::size(kMapKindNames) ? kind : std::size(kMapKindNames) - 1;
        pairs.push_back(core::Json::array(
            {core::Json::string(std::string(kMapKindNames[index])), core::Json::number_text(std::to_string(count))}));
    }
    return pairs;
}

bool path_order(std::string_view a, std::string_view b) { return a < b; }

}  // namespace agents
