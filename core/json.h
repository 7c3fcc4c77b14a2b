#pragma once
// JSON values, the reader and the two writers used for every JSON text the
// system reads or saves.
//
// Numbers keep their decimal text exactly as read and are never converted
// here; objects keep their keys in order of first appearance, each key once.
// The reader is strict and bounded: at most kMaxDepth nested containers.

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

enum class JsonKind : std::uint8_t { Null, Bool, Number, String, Array, Object };

class Json;
struct JsonMember;
using JsonArray = std::vector<Json>;
using JsonObject = std::vector<JsonMember>;

class Json {
public:
    // A value inside more containers than this is not read.
    static constexpr int kMaxDepth = 256;

    Json() noexcept : tag_(Tag::Null) {}  // Null
    Json(const Json& other);
    Json(Json&& other) noexcept { take(other); }
    Json& operator=(const Json& other);
    Json& operator=(Json&& other) noexcept;
    ~Json();

    static Json null();
    static Json boolean(bool flag);
    // `text` must be a JSON number; it is stored as it stands.
    static Json number_text(std::string_view text);
    static Json number(std::int64_t value);
    // Shortest text that reads back as the same double; non-finite values give 0.
    static Json number(double value);
    static Json string(std::string text);
    static Json array();
    static Json array(JsonArray items);
    static Json object();
    static Json object(JsonObject members);

    JsonKind kind() const { return tag_ == Tag::LongNumber ? JsonKind::Number : static_cast<JsonKind>(tag_); }
    bool is_null() const { return tag_ == Tag::Null; }
    bool is_bool() const { return tag_ == Tag::Bool; }
    bool is_number() const { return kind() == JsonKind::Number; }
    bool is_string() const { return tag_ == Tag::String; }
    bool is_array() const { return tag_ == Tag::Array; }
    bool is_object() const { return tag_ == Tag::Object; }

    // Typed reads: nothing (or null) when the value is of another kind, which
    // callers treat as an absent field.
    std::optional<bool> as_bool() const;
    const std::string* as_string() const { return is_string() ? &text() : nullptr; }
    // Valid while the value lives and is not changed.
    std::optional<std::string_view> as_number_text() const;
    std::optional<double> as_double() const;
    std::optional<std::int64_t> as_int() const;  // integral texts only, no exponent
    const JsonArray* as_array() const { return is_array() ? &items() : nullptr; }
    JsonArray* as_array() { return is_array() ? &items() : nullptr; }
    const JsonObject* as_object() const { return is_object() ? &members() : nullptr; }
    JsonObject* as_object() { return is_object() ? &members() : nullptr; }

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

    // Number texts up to this length live inside the value, so that reading
    // a document of numbers allocates nothing per number.
    static constexpr std::size_t kInlineNumber = 38;

    // The kind, with numbers split by where their text is kept.
    enum class Tag : std::uint8_t { Null, Bool, Number, String, Array, Object, LongNumber };

    // One payload at a time in `raw_`: the flag, an inline number (its size in
    // the last byte), a std::string (strings and long numbers) or a list.
    std::string& text() { return *std::launder(reinterpret_cast<std::string*>(raw_)); }
    const std::string& text() const { return *std::launder(reinterpret_cast<const std::string*>(raw_)); }
    JsonArray& items() { return *std::launder(reinterpret_cast<JsonArray*>(raw_)); }
    const JsonArray& items() const { return *std::launder(reinterpret_cast<const JsonArray*>(raw_)); }
    JsonObject& members() { return *std::launder(reinterpret_cast<JsonObject*>(raw_)); }
    const JsonObject& members() const { return *std::launder(reinterpret_cast<const JsonObject*>(raw_)); }
    std::uint8_t& inline_size() { return reinterpret_cast<std::uint8_t&>(raw_[kInlineNumber]); }
    std::uint8_t inline_size() const { return static_cast<std::uint8_t>(raw_[kInlineNumber]); }

    bool is_container() const { return tag_ == Tag::Array || tag_ == Tag::Object; }
    void set_number_text(std::string_view text);
    void take(Json& other) noexcept;       // this holds nothing; other is left null
    void copy_scalar(const Json& other);  // this holds nothing; other is no container
    void release() noexcept {
        if (tag_ >= Tag::String) release_payload();
    }
    void release_payload() noexcept;
    // Frees a container's children without recursing once the tree gets
    // deeper than a few levels; containers found deeper wait on `deferred`.
    void free_children(int depth, std::vector<Json>& deferred) noexcept;
    // Frees the list of a container whose children hold no containers.
    void free_list() noexcept;
    static void copy_tree(const Json& from, Json& to);

    alignas(std::string) char raw_[kInlineNumber + 1];
    Tag tag_;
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
