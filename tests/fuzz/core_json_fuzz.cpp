// Random bytes into the JSON reader. Whatever parses must write back to a
// text that parses to an equal value, in both the indented and compact forms.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto value = core::json_parse(text);
    if (!value) return 0;
    for (const std::string& written : {core::json_to_text(*value), core::json_to_compact_text(*value)}) {
        auto again = core::json_parse(written);
        if (!again || !core::json_equals(*again, *value)) std::abort();
    }
    return 0;
}
