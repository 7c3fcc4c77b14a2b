#include "core/toml.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "core/text.h"
#include "core/utf8.h"

namespace core {

namespace {

constexpr std::string_view kExpectedValue = "expected a value: \"text\", a number, true/false or [list]";
constexpr std::string_view kUnknownEscape =
    "unknown escape in a string (write \\\\ for a backslash, or use 'single quotes')";

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_bare_key_char(char c) { return is_letter(c) || is_digit(c) || c == '-' || c == '_'; }
bool is_token_char(char c) { return is_letter(c) || is_digit(c) || c == '+' || c == '-' || c == '.' || c == '_'; }

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The decimal grammar of a number token (underscores already removed): an
// optional sign, digits with an optional point (digits on at least one side),
// an optional exponent; or inf, infinity, nan in any case.
std::optional<double> read_number(std::string_view token) {
    std::string_view body = token;
    bool negative = false;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    if (ascii_iequals(body, "inf") || ascii_iequals(body, "infinity")) {
        double inf = std::numeric_limits<double>::infinity();
        return negative ? -inf : inf;
    }
    if (ascii_iequals(body, "nan")) return std::numeric_limits<double>::quiet_NaN();
    std::size_t i = 0, int_digits = 0, frac_digits = 0;
    while (i < body.size() && is_digit(body[i])) ++i, ++int_digits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && is_digit(body[i])) ++i, ++frac_digits;
    }
    if (int_digits + frac_digits == 0) return std::nullopt;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        while (i < body.size() && is_digit(body[i])) ++i, ++exp_digits;
        if (exp_digits == 0) return std::nullopt;
    }
    if (i != body.size()) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    // Out-of-range values round to infinity or zero as the usual reader does.
    if (ec == std::errc::result_out_of_range) {
        bool tiny = false;
        for (std::size_t k = 0; k < body.size() && body[k] != 'e' && body[k] != 'E'; ++k)
            if (is_digit(body[k]) && body[k] != '0') tiny = true;
        std::size_t e = body.find_first_of("eE");
        tiny = tiny && e != std::string_view::npos && body.substr(e + 1).starts_with('-');
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc() || end != body.data() + body.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

struct Failure {
    std::size_t position;
    std::string_view message;
};

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::expected<TomlDocument, Failure> document() {
        if (text_.size() >= 3 && text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
        TomlDocument doc;
        doc.tables.emplace_back();
        for (;;) {
            skip_space_and_comments();
            if (at_end()) return doc;
            if (peek() == '[') {
                auto name = header();
                if (!name) return std::unexpected(name.error());
                doc.tables.push_back(TomlTable{std::move(*name), {}});
            } else {
                auto entry = this->entry();
                if (!entry) return std::unexpected(entry.error());
                doc.tables.back().entries.push_back(std::move(*entry));
            }
            if (auto end = line_end(); !end) return std::unexpected(end.error());
        }
    }

private:
    bool at_end() const { return pos_ >= text_.size(); }
    char peek() const { return text_[pos_]; }

    void skip_blanks() {
        while (!at_end() && is_blank(peek())) ++pos_;
    }
    void skip_comment() {
        while (!at_end() && peek() != '\n') ++pos_;
    }
    void skip_space_and_comments() {
        while (!at_end()) {
            char c = peek();
            if (is_blank(c) || c == '\r' || c == '\n') {
                ++pos_;
            } else if (c == '#') {
                skip_comment();
            } else {
                break;
            }
        }
    }

    std::expected<void, Failure> line_end() {
        skip_blanks();
        if (!at_end() && peek() == '#') skip_comment();
        if (at_end() || peek() == '\n' || peek() == '\r') return {};
        return std::unexpected(Failure{pos_, "unexpected text after the value"});
    }

    std::expected<std::string, Failure> header() {
        ++pos_;
        bool twice = !at_end() && peek() == '[';
        if (twice) ++pos_;
        skip_blanks();
        auto name = key();
        if (!name) return name;
        skip_blanks();
        if (at_end() || peek() != ']') return std::unexpected(Failure{pos_, "expected ] after the table name"});
        ++pos_;
        if (twice) {
            if (at_end() || peek() != ']') return std::unexpected(Failure{pos_, "expected ] after the table name"});
            ++pos_;
        }
        return name;
    }

    std::expected<TomlEntry, Failure> entry() {
        auto name = key();
        if (!name) return std::unexpected(name.error());
        skip_blanks();
        if (at_end() || peek() != '=') return std::unexpected(Failure{pos_, "expected = after the key"});
        ++pos_;
        skip_blanks();
        auto value = this->value(0);
        if (!value) return std::unexpected(value.error());
        return TomlEntry{std::move(*name), std::move(*value)};
    }

    std::expected<std::string, Failure> key() {
        if (!at_end() && (peek() == '"' || peek() == '\'')) return string();
        std::size_t start = pos_;
        while (!at_end() && is_bare_key_char(peek())) ++pos_;
        if (pos_ == start) return std::unexpected(Failure{pos_, "expected a key"});
        if (!at_end() && peek() == '.') return std::unexpected(Failure{pos_, "dotted keys are not supported"});
        return std::string(text_.substr(start, pos_ - start));
    }

    std::expected<TomlValue, Failure> value(int depth) {
        if (!at_end()) {
            char c = peek();
            if (c == '"' || c == '\'') {
                auto text = string();
                if (!text) return std::unexpected(text.error());
                return TomlValue::string(std::move(*text));
            }
            if (c == '[') return array(depth + 1);
            if (c == '{') return std::unexpected(Failure{pos_, "inline tables are not supported"});
        }
        std::string token;
        while (!at_end() && is_token_char(peek())) {
            if (peek() != '_') token += peek();
            ++pos_;
        }
        if (token == "true") return TomlValue::boolean(true);
        if (token == "false") return TomlValue::boolean(false);
        if (auto number = read_number(token)) return TomlValue::number(*number);
        return std::unexpected(Failure{pos_, kExpectedValue});
    }

    void skip_in_array() { skip_space_and_comments(); }

    std::expected<TomlValue, Failure> array(int depth) {
        if (depth > kTomlMaxArrayDepth) return std::unexpected(Failure{pos_, "arrays are nested too deeply"});
        ++pos_;
        TomlArray items;
        for (;;) {
            skip_in_array();
            if (!at_end() && peek() == ']') {
                ++pos_;
                return TomlValue::array(std::move(items));
            }
            auto item = value(depth);
            if (!item) return item;
            items.push_back(std::move(*item));
            skip_in_array();
            if (!at_end() && peek() == ',') {
                ++pos_;
                continue;
            }
            if (!at_end() && peek() == ']') continue;
            return std::unexpected(Failure{pos_, "expected , or ] in the array"});
        }
    }

    std::expected<std::string, Failure> string() {
        char quote = peek();
        ++pos_;
        if (text_.substr(pos_, 2) == std::string(2, quote))
            return std::unexpected(Failure{pos_, "multi-line strings are not supported"});
        std::string out;
        for (;;) {
            if (at_end()) return std::unexpected(Failure{pos_, "unterminated string"});
            char c = peek();
            ++pos_;
            if (c == '\n') return std::unexpected(Failure{pos_, "unterminated string"});
            if (c == quote) break;
            if (c == '\\' && quote == '"') {
                if (auto escaped = escape(out); !escaped) return std::unexpected(escaped.error());
                continue;
            }
            out += c;
        }
        if (!is_utf8(out)) return std::unexpected(Failure{pos_, "not UTF-8"});
        return out;
    }

    // Reads the escape after a backslash of a basic string into `out`.
    std::expected<void, Failure> escape(std::string& out) {
        if (at_end()) return std::unexpected(Failure{pos_, "unterminated string"});
        char c = peek();
        ++pos_;
        switch (c) {
            case '"': out += '"'; return {};
            case '\\': out += '\\'; return {};
            case 'b': out += '\b'; return {};
            case 'f': out += '\f'; return {};
            case 'n': out += '\n'; return {};
            case 'r': out += '\r'; return {};
            case 't': out += '\t'; return {};
            case 'u':
            case 'U': {
                std::size_t digits = c == 'u' ? 4 : 8;
                if (pos_ + digits > text_.size()) {
                    pos_ = text_.size();
                    return std::unexpected(Failure{pos_, "bad \\u escape"});
                }
                std::uint64_t cp = 0;
                bool ok = true;
                for (std::size_t k = 0; k < digits; ++k) {
                    int d = hex_digit(text_[pos_ + k]);
                    if (d < 0) ok = false;
                    cp = cp * 16 + static_cast<std::uint64_t>(d < 0 ? 0 : d);
                }
                pos_ += digits;
                if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                    return std::unexpected(Failure{pos_, "bad \\u escape"});
                append_utf8(out, static_cast<std::uint32_t>(cp));
                return {};
            }
            default: return std::unexpected(Failure{pos_, kUnknownEscape});
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

const TomlValue* TomlTable::find(std::string_view key) const {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->key == key) return &it->value;
    return nullptr;
}

const TomlTable* TomlDocument::last_table(std::string_view name) const {
    for (auto it = tables.rbegin(); it != tables.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

std::expected<TomlDocument, std::string> parse_toml(std::string_view text) {
    auto doc = Reader(text).document();
    if (doc) return std::move(*doc);
    std::size_t end = std::min(doc.error().position, text.size());
    std::size_t line = 1;
    for (std::size_t i = 0; i < end; ++i)
        if (text[i] == '\n') ++line;
    return std::unexpected("line " + std::to_string(line) + ": " + std::string(doc.error().message));
}

std::string toml_quote(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto b = static_cast<unsigned char>(text[i]);
        if (b == '"') {
            out += "\\\"";
        } else if (b == '\\') {
            out += "\\\\";
        } else if (b == '\t') {
            out += "\\t";
        } else if (b == '\n') {
            out += "\\n";
        } else if (b < 0x20 || b == 0x7F) {
            out += "\\u00";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080-U+009F, the C1 controls, encoded as C2 80 to C2 9F.
            auto low = static_cast<unsigned char>(text[i + 1]);
            out += "\\u00";
            out += kHex[low >> 4];
            out += kHex[low & 15];
            ++i;
        } else {
            out += static_cast<char>(b);
        }
    }
    out += '"';
    return out;
}

bool is_utf8(std::string_view text) {
    constexpr std::uint64_t high_bits = 0x8080808080808080u;
    for (std::size_t i = 0; i < text.size();) {
        // Source text is mostly ASCII: eight such bytes at a time need no decoding.
        if (std::uint64_t eight = 0; text.size() - i >= sizeof eight) {
            std::memcpy(&eight, text.data() + i, sizeof eight);
            if ((eight & high_bits) == 0) {
                i += sizeof eight;
                continue;
            }
        }
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        DecodedChar c = decode_utf8(text, i);
        if (c.code == replacement_char && c.length == 1) return false;  // a broken sequence
        i += c.length;
    }
    return true;
}

}  // namespace core
