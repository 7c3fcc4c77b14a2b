// Random bytes into the TOML reader. Every string it reads must quote back to
// a text that reads as the same string.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/toml.h"

namespace {

void check_strings(const core::TomlValue& value) {
    if (const auto* text = value.as_string()) {
        auto again = core::parse_toml("k = " + core::toml_quote(*text));
        if (!again || !again->root().find("k") || !again->root().find("k")->as_string() ||
            *again->root().find("k")->as_string() != *text)
            std::abort();
    } else if (const auto* items = value.as_array()) {
        for (const auto& item : *items) check_strings(item);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto doc = core::parse_toml(text);
    if (!doc) {
        if (!doc.error().starts_with("line ")) std::abort();
        return 0;
    }
    if (doc->tables.empty() || !doc->tables.front().name.empty()) std::abort();
    for (const auto& table : doc->tables)
        for (const auto& entry : table.entries) check_strings(entry.value);
    return 0;
}
