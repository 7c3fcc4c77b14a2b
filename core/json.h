#pragma once
// JSON values, the reader and the two writers used for every JSON text the
// system reads or saves.
//
// Numbers keep their decimal text exactly as read and are never converted
// here; objects keep their keys in order of first appearance, each key once.
// The reader is strict and bounded: at most kMaxDepth nested containers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace core {

enum class JsonKind : std::uint8_t { Null, Bool, Number, String, Array, Object };

class Json;
struct JsonMember;
using JsonArray = std::vector<Json>;
using JsonObject = std::vector<JsonMember>;

// The decimal text of a number, kept apart from a string's text by its type.
struct JsonNumber {
    std::string text;
};

class Json {
public:
    // A value inside more containers than this is not read.
    static constexpr int kMaxDepth = 256;

    Json() = default;  // Null

    static Json null();
    static Json boolean(bool flag);
    // `text` must be a JSON number; it is stored as it stands.
    static Json number_text(std::string text);
    static Json number(std::int64_t value);
    // Shortest text that reads back as the same double; non-finite values give 0.
    static Json number(double value);
    static Json string(std::string text);
    static Json array();
    static Json array(JsonArray items);
    static Json object();
    static Json object(JsonObject members);

    JsonKind kind() const { return static_cast<JsonKind>(value_.index()); }
    bool is_null() const { return kind() == JsonKind::Null; }
    bool is_bool() const { return kind() == JsonKind::Bool; }
    bool is_number() const { return kind() == JsonKind::Number; }
    bool is_string() const { return kind() == JsonKind::String; }
    bool is_array() const { return kind() == JsonKind::Array; }
    bool is_object() const { return kind() == JsonKind::Object; }

    // Typed reads: nothing (or null) when the value is of another kind, which
    // callers treat as an absent field.
    std::optional<bool> as_bool() const;
    const std::string* as_string() const;
    const std::string* as_number_text() const;
    std::optional<double> as_double() const;
    std::optional<std::int64_t> as_int() const;  // integral texts only, no exponent
    const JsonArray* as_array() const;
    JsonArray* as_array();
    const JsonObject* as_object() const;
    JsonObject* as_object();

    // The value of the entry `key` of an object; null when there is none or
    // this is not an object.
    const Json* get(std::string_view key) const;
    Json* get(std::string_view key);

    // Object building: sets `key`, replacing the value of an existing entry in
    // its place or appending a new one. Does nothing to a value of another kind.
    void set(std::string key, Json value);
    // Array building: appends; does nothing to a value of another kind.
    void push(Json value);

private:
    friend struct JsonBuilder;  // the reader fills values in place
    std::variant<std::monostate, bool, JsonNumber, std::string, JsonArray, JsonObject> value_;
};

struct JsonMember {
    std::string key;
    Json value;
};

inline Json Json::null() { return Json(); }

// One JSON value with only whitespace around it (a leading UTF-8 byte-order
// mark is skipped), or nothing when the text is not that.
std::optional<Json> json_parse(std::string_view text);

// Appends the indented form of `value` as if it stood at nesting `level`.
void json_write_value(const Json& value, int level, std::string& out);
// The indented form at level 0, without a final line feed.
std::string json_to_text(const Json& value);
// The one-line form: no spaces, no line feeds.
std::string json_to_compact_text(const Json& value);
void json_write_compact(const Json& value, std::string& out);
// Appends `text` as a quoted JSON string.
void json_write_string(std::string_view text, std::string& out);

// Structural equality; numbers compare by text and object entries by position.
bool json_equals(const Json& a, const Json& b);

// The value of `key` in `object`, appending (`key`, `fallback`) when missing;
// nothing when `object` is not an object.
Json* json_entry_or_insert(Json& object, std::string_view key, Json fallback);

}  // namespace core
