#pragma once
// The small TOML subset that the settings files are written in: comments,
// bare or quoted keys, [name] and [[name]] headers, strings in double or
// single quotes, numbers, booleans and arrays. Anything else is refused with a
// message that names the line.
//
// The reader builds no nested tables: a document is a flat list of tables in
// file order, each with its entries in file order. Users look a key up from
// the last entry backwards (the last occurrence wins) and a single table from
// the last table backwards; repeated tables such as [[panel]] are taken in
// file order.

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace core {

class TomlValue;
using TomlArray = std::vector<TomlValue>;

enum class TomlKind { String, Number, Bool, Array };

class TomlValue {
public:
    TomlValue() : value_(std::string()) {}
    static TomlValue string(std::string text) { return TomlValue(std::in_place_type<std::string>, std::move(text)); }
    static TomlValue number(double value) { return TomlValue(std::in_place_type<double>, value); }
    static TomlValue boolean(bool flag) { return TomlValue(std::in_place_type<bool>, flag); }
    static TomlValue array(TomlArray items) { return TomlValue(std::in_place_type<TomlArray>, std::move(items)); }

    TomlKind kind() const { return static_cast<TomlKind>(value_.index()); }
    // Typed reads: null when the value is of another kind.
    const std::string* as_string() const { return std::get_if<std::string>(&value_); }
    const double* as_number() const { return std::get_if<double>(&value_); }
    const bool* as_bool() const { return std::get_if<bool>(&value_); }
    const TomlArray* as_array() const { return std::get_if<TomlArray>(&value_); }

private:
    using Value = std::variant<std::string, double, bool, TomlArray>;
    // Built in place: a temporary variant moved in here is what GCC 12's
    // optimiser takes for an uninitialised read.
    template <class Kind, class Arg>
    TomlValue(std::in_place_type_t<Kind> kind, Arg&& arg) : value_(kind, std::forward<Arg>(arg)) {}
    Value value_;
};

struct TomlEntry {
    std::string key;
    TomlValue value;
};

struct TomlTable {
    std::string name;  // empty for the root table
    std::vector<TomlEntry> entries;

    // The value of the last entry named `key`; null when there is none.
    const TomlValue* find(std::string_view key) const;
};

struct TomlDocument {
    // Never empty: the first table is the root table (the entries before the
    // first header).
    std::vector<TomlTable> tables;

    const TomlTable& root() const { return tables.front(); }
    // The last table named `name` (case included); null when there is none.
    const TomlTable* last_table(std::string_view name) const;
};

// Arrays inside arrays deeper than this are refused, so that hostile input
// cannot exhaust the stack. What the system writes nests at most one level.
inline constexpr int kTomlMaxArrayDepth = 32;

// Parses a whole UTF-8 text. The error reads "line N: " and what is wrong.
std::expected<TomlDocument, std::string> parse_toml(std::string_view text);

// The text as a TOML basic string in double quotes; it always reads back
// through parse_toml as the same text.
std::string toml_quote(std::string_view text);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// values above U+10FFFF), as every string of a settings file must be.
bool is_utf8(std::string_view text);

}  // namespace core
