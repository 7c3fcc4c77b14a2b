/*
 * Turns a saved JSON file into entries with their last results, being strict about the file and
 * lenient about its fields. An unreadable file, broken JSON or a missing list is an error, while a
 * bad field inside an entry falls back to zero, empty or false. Nothing here writes to the file.
 */
#include "space/checks/saved.h"

#include <limits>

#include "core/file.h"

namespace checks {

namespace {

const core::Json* member(const core::Json& value, std::string_view key) {
    const core::JsonObject* object = value.as_object();
    if (!object) return nullptr;
    // With duplicate keys the first one wins. The pointer leads into the given value and is valid
    // only as long as that value is.
    for (const auto& m : *object)
        if (m.key == key) return &m.value;
    return nullptr;
}

std::string text_of(const core::Json* value) {
    const core::JsonText* text = value ? value->as_string() : nullptr;
    return text ? std::string(*text) : std::string();
}

template <typename T>
T number_of(const core::Json* value) {
    if (!value) return 0;
    // A number too large for T becomes 0 instead of being cut down: a status of 70000 would
    // otherwise turn into 4464.
    return static_cast<T>(read_unsigned(*value, std::numeric_limits<T>::max()).value_or(0));
}

}  // namespace

std::optional<std::uint64_t> read_unsigned(const core::Json& value, std::uint64_t max) {
    auto text = value.as_number_text();
    if (!text) return std::nullopt;
    std::string_view digits = *text;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t out = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tests for overflow before multiplying. With 1844674407370955161 read so far, a next
        // digit 5 just reaches the 64-bit maximum and passes, while a 6 is refused.
        if (out > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        out = out * 10 + digit;
    }
    if (out > max) return std::nullopt;
    return out;
}

std::optional<SavedRequest> read_saved_request(const core::Json& value) {
    if (!value.is_object()) return std::nullopt;
    SavedRequest saved;
    // The whole entry is kept, including its "last" and "made" members.
    saved.request = value;
    if (const core::Json* last = member(value, "last"); last && last->is_object()) {
        saved.last.status = number_of<std::uint16_t>(member(*last, "status"));
        saved.last.ms = number_of<std::uint32_t>(member(*last, "ms"));
        saved.last.at = number_of<std::uint64_t>(member(*last, "at"));
        saved.last.reason = text_of(member(*last, "reason"));
        saved.last.head = text_of(member(*last, "head"));
    }
    const core::Json* made = member(value, "made");
    saved.made = made && made->as_bool() == true;
    return saved;
}

std::expected<std::vector<SavedRequest>, std::string> load_saved_requests(std::string_view path) {
    auto text = core::read_file(path);
    if (!text) {
        // A file that does not exist yet is an empty list, not an error.
        if (text.error().missing) return std::vector<SavedRequest>{};
        return std::unexpected(std::string(path) + " could not be read: " + text.error().message);
    }
    auto parsed = core::json_parse(*text);
    if (!parsed) return std::unexpected(std::string(path) + " is damaged: it is not JSON. It is left as it is.");
    const core::Json* list = &*parsed;
    if (parsed->is_object()) {
        // "checks" is tried only when "requests" is absent; a "requests" member that is no array
        // is reported as damage.
        list = member(*parsed, "requests");
        if (!list) list = member(*parsed, "checks");
    }
    const core::JsonArray* entries = list ? list->as_array() : nullptr;
    if (!entries) return std::unexpected(std::string(path) + " is damaged: it holds no list. It is left as it is.");
    std::vector<SavedRequest> out;
    for (const auto& entry : *entries)
        if (auto saved = read_saved_request(entry)) out.push_back(std::move(*saved));
    return out;
}

}  // namespace checks
