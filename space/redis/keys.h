#pragma once
// What a scan and a key read find: the scanned keys, their types, and the
// selected key's value in one of its shown forms.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace redis {

// The link to the server: four failing states with the worker's words, then
// Connecting and Connected.
struct ConnState {
    enum class Kind { NotRunning, LoginFailed, NotSupported, Disconnected, Connecting, Connected };
    Kind kind = Kind::Connecting;
    std::string message;

    bool failing() const { return kind < Kind::Connecting; }
    bool operator==(const ConnState&) const = default;
};

// The server's name of a type the browser has no form for. Each name is
// kept once for the whole program, so that a listed key holds only a
// pointer to it.
class TypeName {
public:
    TypeName() = default;
    TypeName(std::string_view name);
    const std::string& text() const;
    bool empty() const { return text().empty(); }
    bool operator==(const TypeName& other) const { return text() == other.text(); }
    friend std::ostream& operator<<(std::ostream& out, const TypeName& name);

    // Distinct names kept; past them a name is kept as this one shared word,
    // so that a server inventing names can't grow the program without end.
    static constexpr std::size_t kMaxNames = 256;
    static constexpr std::string_view kPastMax = "other";

private:
    const std::string* text_ = nullptr;
};

// A byte count that may be unknown, as small as the count alone.
class KnownSize {
public:
    constexpr KnownSize() = default;
    constexpr KnownSize(std::nullopt_t) {}
    constexpr KnownSize(std::uint64_t bytes) : bytes_(bytes == kUnknown ? kUnknown - 1 : bytes) {}
    constexpr KnownSize(std::optional<std::uint64_t> bytes) : KnownSize(bytes ? KnownSize(*bytes) : KnownSize()) {}
    constexpr bool has_value() const { return bytes_ != kUnknown; }
    constexpr explicit operator bool() const { return has_value(); }
    constexpr std::uint64_t operator*() const { return bytes_; }
    constexpr bool operator==(const KnownSize&) const = default;

private:
    static constexpr std::uint64_t kUnknown = ~std::uint64_t{0};
    std::uint64_t bytes_ = kUnknown;
};

struct KeyType {
    enum class Kind : std::uint8_t { String, List, Set, Zset, Hash, Stream, Other };
    Kind kind = Kind::String;
    TypeName other;  // the server's own name of an Other type

    static KeyType from_name(std::string_view name);
    std::string name() const;
    int badge_colour() const;  // index into the badge palette
    bool operator==(const KeyType&) const = default;
};

// One listed key; a list may hold millions, so each is kept small.
struct KeyRow {
    KnownSize size;  // memory in bytes
    std::string name;
    KeyType type;
    std::int64_t ttl_ms = -1;  // -1: no expiry
};
static_assert(sizeof(KeyRow) <= sizeof(std::string) + 32, "a listed key keeps its name and a few numbers");

struct EmptyValue {};
struct TextValue {
    std::string text;
    bool json = false;
};
struct HexValue {
    std::string bytes;
};
struct RowsValue {
    std::pair<std::string, std::string> titles;
    std::vector<std::pair<std::string, std::string>> rows;
};
using KeyValue = std::variant<EmptyValue, TextValue, HexValue, RowsValue>;

// Where a value's next part starts: an offset (strings, lists, sorted sets,
// streams by entry id are offsets too) or a server cursor (sets, hashes).
using Continuation = std::variant<std::uint64_t, std::string>;

struct KeyDetail {
    std::string name;
    KeyType type;
    std::int64_t ttl_ms = -1;
    std::uint64_t length = 0;
    std::optional<std::uint64_t> size;
    std::string encoding;
    std::optional<std::string> note;
    std::optional<Continuation> continuation;
    KeyValue value;
};

// One line of the key list: a group of keys sharing a prefix, or a key.
struct GroupRow {
    std::string prefix;  // ends in ":"
    std::string segment;
    std::uint64_t count = 0;
    bool open = false;
    std::uint8_t depth = 0;
};
struct KeyLine {
    std::string text;
    std::size_t index = 0;  // into the scanned keys
    std::uint8_t depth = 0;
};
using ListRow = std::variant<GroupRow, KeyLine>;

}  // namespace redis
