#pragma once
// JSON values, the reader and the two writers used for every JSON text the
// system reads or saves.
//
// Numbers keep their decimal text exactly as read and are never converted
// here; objects keep their keys in order of first appearance, each key once.
// The reader is strict and bounded: at most kMaxDepth nested containers.
//
// A value is 16 bytes. A parsed document's lists and long texts lie in the
// blocks of one arena, which are freed together once no value shares them;
// values built or changed by code keep theirs in blocks of their own. A
// parsed number of 15 to 28 characters is kept in its value as 4-bit codes;
// the writer, comparisons and conversions decode it on the stack, and
// as_number_text() decodes it once into a table its document owns.

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

enum class JsonKind : std::uint8_t { Null, Bool, Number, String, Array, Object };

class Json;
struct JsonMember;
struct JsonArena;  // the blocks of one parsed document
struct JsonBuilder;

// A string held by a JSON value (a string, a number's text or a key). Up to
// kInline bytes live in place; a longer text is one block of its own, or lies
// in the arena of the document it was read from. Reads as a std::string_view;
// copies are deep.
class JsonText {
public:
    static constexpr std::size_t kInline = 14;

    JsonText() noexcept : size_(0) {}
    JsonText(std::string_view text);
    JsonText(const std::string& text) : JsonText(std::string_view(text)) {}
    JsonText(const char* text) : JsonText(std::string_view(text)) {}
    JsonText(const JsonText& other);
    JsonText(JsonText&& other) noexcept;
    JsonText& operator=(const JsonText& other);
    JsonText& operator=(JsonText&& other) noexcept;
    ~JsonText() {
        if (size_ == kHeap) free_heap();
    }

    std::string_view view() const {
        return size_ <= kInline ? std::string_view(reinterpret_cast<const char*>(bytes_), size_)
                                : std::string_view(far_data(), far_size());
    }
    operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(view()); }
    std::string str() const { return std::string(view()); }
    const char* data() const { return view().data(); }
    std::size_t size() const { return view().size(); }
    bool empty() const { return size_ == 0; }
    bool starts_with(std::string_view prefix) const { return view().starts_with(prefix); }
    bool ends_with(std::string_view suffix) const { return view().ends_with(suffix); }
    std::size_t find(std::string_view part, std::size_t from = 0) const { return view().find(part, from); }
    std::size_t find(char c, std::size_t from = 0) const { return view().find(c, from); }

    friend bool operator==(const JsonText& a, std::string_view b) { return a.view() == b; }
    friend auto operator<=>(const JsonText& a, std::string_view b) { return a.view() <=> b; }
    // Two texts compare as their bytes (without these, each side could be
    // turned into a view the other way round). Templates, so that a string
    // literal still takes the view's comparison.
    template <std::same_as<JsonText> T>
    friend bool operator==(const JsonText& a, const T& b) { return a.view() == b.view(); }
    template <std::same_as<JsonText> T>
    friend auto operator<=>(const JsonText& a, const T& b) { return a.view() <=> b.view(); }
    friend std::string operator+(const std::string& a, const JsonText& b) { return a + std::string(b.view()); }
    friend std::string operator+(const char* a, const JsonText& b) { return a + std::string(b.view()); }
    friend std::string operator+(const JsonText& a, const std::string& b) { return std::string(a.view()) + b; }
    friend std::string operator+(const JsonText& a, const char* b) { return std::string(a.view()) + b; }
    friend void PrintTo(const JsonText& text, std::ostream* out);

private:
    friend struct JsonBuilder;
    friend class Json;
    // Where a longer text lives, in place of its size.
    static constexpr std::uint8_t kHeap = 0xFE;
    static constexpr std::uint8_t kArena = 0xFF;
    // A number's text too long to stand in place, read from a document, is
    // kept in place as 4-bit codes, two characters a byte; its size byte is
    // kPacked plus its length. Only the number's value reads this form.
    static constexpr std::uint8_t kPacked = 0x80;
    static constexpr std::size_t kPackedMax = 2 * kInline;
    bool packed() const { return size_ > kPacked + kInline && size_ <= kPacked + kPackedMax; }

    const char* far_data() const;
    std::size_t far_size() const;
    void set_far(const char* data, std::size_t size, std::uint8_t where);
    void free_heap() noexcept;

    unsigned char bytes_[kInline];  // the text, or its address and size
    std::uint8_t size_;
};

// The list of an array (JsonArray) or object (JsonObject), in one block.
// Lists read from a document are shared with it and never changed in place:
// the first change copies the list into a block of its own.
template <class T>
class JsonList {
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;
    using size_type = std::size_t;

    JsonList() noexcept = default;
    JsonList(std::initializer_list<T> items);
    JsonList(const std::vector<T>& items);
    JsonList(const JsonList& other);
    JsonList(JsonList&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    JsonList& operator=(const JsonList& other);
    JsonList& operator=(JsonList&& other) noexcept;
    ~JsonList() {
        if (block_) release();
    }

    std::size_t size() const { return block_ ? block_->size : 0; }
    bool empty() const { return size() == 0; }
    std::size_t capacity() const { return block_ ? block_->capacity : 0; }

    const T* begin() const { return block_ ? items() : nullptr; }
    const T* end() const { return begin() + size(); }
    T* begin() {
        own();
        return block_ ? items() : nullptr;
    }
    T* end() { return begin() + size(); }
    std::reverse_iterator<const T*> rbegin() const { return std::reverse_iterator<const T*>(end()); }
    std::reverse_iterator<const T*> rend() const { return std::reverse_iterator<const T*>(begin()); }
    const T& operator[](std::size_t i) const { return begin()[i]; }
    T& operator[](std::size_t i) { return begin()[i]; }
    // Checked like a vector's: an index past the end throws.
    const T& at(std::size_t i) const {
        if (i >= size()) throw std::out_of_range("JSON list index past the end");
        return begin()[i];
    }
    const T& front() const { return begin()[0]; }
    T& front() { return begin()[0]; }
    const T& back() const { return begin()[size() - 1]; }
    T& back() { return begin()[size() - 1]; }

    void reserve(std::size_t n);
    void push_back(const T& item) { emplace_back(item); }
    void push_back(T&& item) { emplace_back(std::move(item)); }
    template <class... Args>
    T& emplace_back(Args&&... args) {
        T item(std::forward<Args>(args)...);  // args may point into this list
        reserve(size() + 1);
        T* slot = items() + block_->size;
        new (slot) T(std::move(item));
        ++block_->size;
        return *slot;
    }
    void pop_back();
    void clear();
    T* erase(const T* at) { return erase(at, at + 1); }
    T* erase(const T* first, const T* last);
    // Removes the items `keep_out` holds true for; says how many.
    template <class Pred>
    std::size_t erase_if(Pred keep_out) {
        if (empty()) return 0;
        T* out = begin();
        T* stop = end();
        for (T* in = out; in != stop; ++in) {
            if (keep_out(*in)) continue;
            if (in != out) *out = std::move(*in);
            ++out;
        }
        std::size_t removed = static_cast<std::size_t>(stop - out);
        erase(out, stop);
        return removed;
    }

private:
    friend class Json;
    friend struct JsonBuilder;

    // A block: this header, then `capacity` items. `arena` is set on a
    // document's blocks, which hold no count of their own and are freed with it.
    struct Block {
        JsonArena* arena;
        std::uint32_t size;
        std::uint32_t capacity;
    };
    T* items() const { return reinterpret_cast<T*>(block_ + 1); }
    bool shared() const { return block_ && block_->arena; }
    // Makes this list's block its own before a change.
    void own() {
        if (shared()) unshare();
    }
    void unshare();
    void release() noexcept;

    Block* block_ = nullptr;
};

template <class T>
std::size_t erase_if(JsonList<T>& list, auto keep_out) {
    return list.erase_if(keep_out);
}

using JsonArray = JsonList<Json>;
using JsonObject = JsonList<JsonMember>;

class Json {
public:
    // A value inside more containers than this is not read.
    static constexpr int kMaxDepth = 256;

    Json() noexcept : raw_{}, tag_(Tag::Null) {}  // Null
    Json(const Json& other);
    Json(Json&& other) noexcept : tag_(other.tag_) {
        std::memcpy(raw_, other.raw_, sizeof raw_);
        other.tag_ = Tag::Null;
    }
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
    static Json string(std::string_view text);
    static Json array();
    static Json array(JsonArray items);
    static Json object();
    static Json object(JsonObject members);

    JsonKind kind() const { return static_cast<JsonKind>(tag_); }
    bool is_null() const { return tag_ == Tag::Null; }
    bool is_bool() const { return tag_ == Tag::Bool; }
    bool is_number() const { return tag_ == Tag::Number; }
    bool is_string() const { return tag_ == Tag::String; }
    bool is_array() const { return tag_ == Tag::Array; }
    bool is_object() const { return tag_ == Tag::Object; }

    // Typed reads: nothing (or null) when the value is of another kind, which
    // callers treat as an absent field. Views are valid while the value lives
    // and is not changed.
    std::optional<bool> as_bool() const;
    const JsonText* as_string() const { return is_string() ? &text() : nullptr; }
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
    void set(std::string_view key, Json value);
    // Array building: appends; does nothing to a value of another kind.
    void push(Json value);

private:
    friend struct JsonBuilder;  // the reader fills values in place
    template <class T>
    friend class JsonList;

    enum class Tag : std::uint8_t { Null, Bool, Number, String, Array, Object };

    // One payload at a time in `raw_`: the flag, a JsonText (numbers and
    // strings) or a JsonList.
    JsonText& text() { return *std::launder(reinterpret_cast<JsonText*>(raw_)); }
    const JsonText& text() const { return *std::launder(reinterpret_cast<const JsonText*>(raw_)); }
    JsonArray& items() { return *std::launder(reinterpret_cast<JsonArray*>(raw_)); }
    const JsonArray& items() const { return *std::launder(reinterpret_cast<const JsonArray*>(raw_)); }
    JsonObject& members() { return *std::launder(reinterpret_cast<JsonObject*>(raw_)); }
    const JsonObject& members() const { return *std::launder(reinterpret_cast<const JsonObject*>(raw_)); }

    // This holds nothing; other is left null. Payloads hold no pointer to
    // themselves, so moving one is copying its bytes.
    void take(Json& other) noexcept {
        std::memcpy(raw_, other.raw_, sizeof raw_);
        tag_ = other.tag_;
        other.tag_ = Tag::Null;
    }
    void release() noexcept;

    alignas(8) unsigned char raw_[15];
    Tag tag_;
};

struct JsonMember {
    JsonText key;
    Json value;
};

inline Json Json::null() { return Json(); }

// One JSON value with only whitespace around it (a leading UTF-8 byte-order
// mark is skipped), or nothing when the text is not that.
std::optional<Json> json_parse(std::string_view text);
// The same, but of a key repeated in one object the first value is kept.
std::optional<Json> json_parse_first_keys(std::string_view text);

// Appends the indented form of `value` as if it stood at nesting `level`.
void json_write_value(const Json& value, int level, std::string& out);
// The indented form at level 0, without a final line feed.
std::string json_to_text(const Json& value);
// The one-line form: no spaces, no line feeds.
std::string json_to_compact_text(const Json& value);
void json_write_compact(const Json& value, std::string& out);
// Appends `text` as a quoted JSON string.
void json_write_string(std::string_view text, std::string& out);
// The same at `out`, which has room for json_string_room(text.size()) bytes;
// gives the end of what was written. For writers that keep their own buffer.
constexpr std::size_t json_string_room(std::size_t size) { return 2 + 6 * size; }
char* json_write_string(std::string_view text, char* out);

// Structural equality; numbers compare by text and object entries by position.
bool json_equals(const Json& a, const Json& b);

// The value of `key` in `object`, appending (`key`, `fallback`) when missing;
// nothing when `object` is not an object.
Json* json_entry_or_insert(Json& object, std::string_view key, Json fallback);

}  // namespace core
