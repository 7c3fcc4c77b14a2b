#pragma once
// What a scan and a key read find: the scanned keys, their types, and the
// selected key's value in one of its shown forms.

#include <cstdint>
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

struct KeyType {
    enum class Kind { String, List, Set, Zset, Hash, Stream, Other };
    Kind kind = Kind::String;
    std::string other;  // the server's own name of an Other type

    static KeyType from_name(std::string_view name);
    std::string name() const;
    int badge_colour() const;  // index into the badge palette
    bool operator==(const KeyType&) const = default;
};

struct KeyRow {
    std::optional<std::uint64_t> size;  // memory in bytes, when known
    std::string name;
    KeyType type;
    std::int64_t ttl_ms = -1;  // -1: no expiry
};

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
