#include "app/records.h"

#include <algorithm>
#include <limits>

#include "core/names.h"

namespace app {

std::uint64_t unsigned_decimal(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return 0;
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (max - digit) / 10) return 0;
        value = value * 10 + digit;
    }
    return value;
}

std::uint64_t unsigned_value(const core::Json& value) {
    std::optional<std::string_view> text = value.as_number_text();
    return text ? unsigned_decimal(*text) : 0;
}

const core::Json& json_member(const core::Json& value, std::string_view key) {
    static const core::Json null_value;
    const core::Json* member = value.get(key);
    return member ? *member : null_value;
}

std::optional<std::pair<std::string, std::string>> string_pair(const core::Json& value) {
    const core::JsonArray* items = value.as_array();
    if (!items || items->size() < 2) return std::nullopt;
    const core::JsonText* a = (*items)[0].as_string();
    const core::JsonText* b = (*items)[1].as_string();
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
}

std::optional<std::pair<std::uint64_t, bool>> number_flag_pair(const core::Json& value) {
    const core::JsonArray* items = value.as_array();
    if (!items || items->size() < 2) return std::nullopt;
    return std::pair{unsigned_value((*items)[0]), (*items)[1].as_bool().value_or(false)};
}

core::JsonArray number_flag_items(std::span<const std::pair<std::uint64_t, bool>> pairs) {
    core::JsonArray items;
    items.reserve(pairs.size());
    for (const auto& [number, flag] : pairs) {
        items.push_back(core::Json::array({core::Json::number_text(std::to_string(number)), core::Json::boolean(flag)}));
    }
    return items;
}

core::JsonObject string_map_members(std::span<const std::pair<std::string, std::string>> pairs) {
    core::JsonObject members;
    members.reserve(pairs.size());
    for (const auto& [key, text] : pairs) members.push_back({key, core::Json::string(text)});
    return members;
}

std::vector<std::string> json_texts(std::span<const core::Json> first, const core::Json* middle,
                                    std::span<const core::Json> last) {
    std::vector<std::string> texts;
    auto take = [&](std::span<const core::Json> values) {
        for (const core::Json& value : values) {
            const core::JsonText* text = value.as_string();
            if (!text) continue;
            std::string_view trimmed = core::trim_white_space(*text);
            if (!trimmed.empty()) texts.emplace_back(trimmed);
        }
    };
    take(first);
    if (middle) {
        if (const core::JsonArray* items = middle->as_array()) take(*items);
    }
    take(last);
    return texts;
}

core::JsonObject other_members(const core::JsonObject& members, std::span<const std::string_view> known) {
    core::JsonObject kept;
    for (const core::JsonMember& member : members) {
        if (std::find(known.begin(), known.end(), member.key) == known.end()) kept.push_back(member);
    }
    return kept;
}

}  // namespace app
