// Random bytes into the JSON reader. Whatever parses must write back to a
// text that parses to an equal value, in both the indented and compact forms;
// a copy must equal it, and every number must give its written text as a view.

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace {

void check_numbers(const core::Json& root) {
    std::vector<const core::Json*> pending{&root};
    while (!pending.empty()) {
        const core::Json* value = pending.back();
        pending.pop_back();
        if (const core::JsonArray* items = value->as_array()) {
            for (const core::Json& item : *items) pending.push_back(&item);
        } else if (const core::JsonObject* members = value->as_object()) {
            for (const core::JsonMember& member : *members) pending.push_back(&member.value);
        } else if (value->is_number()) {
            if (*value->as_number_text() != core::json_to_compact_text(*value)) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto value = core::json_parse(text);
    if (!value) return 0;
    const core::Json& read = *value;
    for (const std::string& written : {core::json_to_text(read), core::json_to_compact_text(read)}) {
        auto again = core::json_parse(written);
        if (!again || !core::json_equals(*again, read)) std::abort();
    }
    check_numbers(read);
    const core::Json copy = read;
    if (!core::json_equals(copy, read)) std::abort();
    return 0;
}
