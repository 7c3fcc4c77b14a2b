// The JSON view: a JSON text as a tree whose objects and arrays fold open
// and shut, or a one-line error naming the first fault with its line and
// column. Values are shown as they are written, never re-encoded.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/widgets/highlight.h"
#include "ui/quorl.h"

namespace quorl {

constexpr std::size_t kMaxJsonViewNodes = 4096;
constexpr std::int32_t kMaxJsonViewDepth = 64;
constexpr std::uint32_t kJsonScrollKey = 0x15011;

enum class JsonKind : std::uint8_t { Null = 0, Boolean, Number, String, Array, Object };

struct JsonViewOptions {
    bool padding_given = false;
    float padding = 0;
    std::int32_t collapse_depth = 0; // below 1: 2
    float max_height = 0;            // 0: none
    std::uint8_t density = 255;
};

// One value in document order; ranges are byte offsets into the text.
struct JsonNode {
    std::int32_t key_start = 0, key_length = -1; // -1: no key
    std::int32_t value_start = 0, value_length = 0; // 0, 0 for containers
    std::int32_t parent = -1, first_child = -1, next_sibling = -1;
    std::uint32_t child_count = 0;
    std::int32_t depth = 0;
    JsonKind kind = JsonKind::Null;
};

struct JsonFault {
    std::string message;
    std::size_t position = 0;
};

struct JsonScanner {
    std::string_view text;
    std::size_t position = 0;
    std::vector<JsonNode> nodes;
    std::optional<JsonFault> error; // the first fault only
};

struct JsonViewState {
    bool initialised = false;
    std::bitset<kMaxJsonViewNodes> collapsed;
};

// Scans one value at the scanner's position; its index, or -1 after
// recording a fault.
std::int32_t scan_json_value(JsonScanner& scanner, std::int32_t parent, std::int32_t depth, std::int32_t key_start,
                             std::int32_t key_length);

// Scans a whole text: one value and nothing but whitespace after it. The
// verdict also holds the text to the program's JSON reader, so a text that
// reader refuses is never called valid.
JsonScanner check_json(std::string_view text);

// "Invalid JSON: <fault> (line L, column C)".
std::string json_fault_text(const JsonScanner& scanner);

// True when the text is valid JSON.
bool json_view(Ctx& ctx, std::string_view label, std::string_view text, const JsonViewOptions& options = {});

} // namespace quorl
