#include "space/db/cells.h"

#include <utility>

#include "core/text.h"
#include "core/utf8.h"

namespace db {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int two_digits(std::string_view text, std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

bool all_digits(std::string_view text) {
    for (char c : text)
        if (!is_digit(c)) return false;
    return true;
}

std::string padded(int value, std::size_t width) {
    std::string digits = std::to_string(value < 0 ? 0 : value);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

std::string date_text(int year, int month, int day) {
    return padded(year, 4) + "-" + padded(month, 2) + "-" + padded(day, 2);
}

// HH:MM at the start of `text`.
std::optional<TimeOfDay> leading_time(std::string_view text) {
    if (text.size() < 5 || !is_digit(text[0]) || !is_digit(text[1]) || text[2] != ':' || !is_digit(text[3]) ||
        !is_digit(text[4]))
        return std::nullopt;
    const TimeOfDay time{two_digits(text, 0), two_digits(text, 3)};
    if (time.hour > 23 || time.minute > 59) return std::nullopt;
    return time;
}

bool is_number(std::string_view text) {
    const std::string lower = core::ascii_lower(text);
    if (lower == "nan" || lower == "infinity" || lower == "-infinity") return true;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    std::string_view mantissa = text;
    std::optional<std::string_view> exponent;
    if (auto e = text.find_first_of("eE"); e != std::string_view::npos) {
        mantissa = text.substr(0, e);
        exponent = text.substr(e + 1);
    }
    std::string_view whole = mantissa;
    std::string_view fraction;
    if (auto dot = mantissa.find('.'); dot != std::string_view::npos) {
        whole = mantissa.substr(0, dot);
        fraction = mantissa.substr(dot + 1);
    }
    if (!all_digits(whole) || !all_digits(fraction) || whole.size() + fraction.size() == 0) return false;
    return !exponent || is_whole_number(*exponent);
}

std::size_t skip_json_space(std::string_view text, std::size_t pos) {
    while (pos < text.size() && is_json_space(text[pos])) ++pos;
    return pos;
}

std::expected<std::size_t, std::size_t> scan_string(std::string_view text, std::size_t pos) {
    for (++pos; pos < text.size(); ++pos) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte == '\\') {
            ++pos;  // the escaped byte, whatever it is
            continue;
        }
        if (byte < 0x20) return std::unexpected(pos);
        if (byte == '"') return pos + 1;
    }
    return std::unexpected(text.size());
}

std::expected<std::size_t, std::size_t> scan_number(std::string_view text, std::size_t pos) {
    const std::size_t start = pos;
    if (text[pos] == '-') ++pos;
    const auto digits = [&] {
        const std::size_t from = pos;
        while (pos < text.size() && is_digit(text[pos])) ++pos;
        return pos > from;
    };
    if (!digits()) return std::unexpected(start);
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        if (!digits()) return std::unexpected(pos);
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
        if (!digits()) return std::unexpected(pos);
    }
    return pos;
}

std::string json_message(std::string_view text, std::size_t at) {
    std::string found = "the end";
    if (at < text.size() && core::is_char_boundary(text, at)) {
        const auto ch = core::decode_utf8(text, at);
        found = "'" + std::string(text.substr(at, ch.length)) + "'";
    }
    at = std::min(at, text.size());
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < at; ++i)
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    return "Not valid JSON: unexpected " + found + " at line " + std::to_string(line) + ", column " +
           std::to_string(at - line_start + 1);
}

}  // namespace

CellKind cell_kind(std::string_view type, bool has_enum_labels) {
    const std::string name = core::ascii_lower(core::trim(type));
    if (!name.empty() && (name.ends_with(']') || name.find('[') != std::string::npos)) return CellKind::Other;
    if (has_enum_labels) return CellKind::Enum;
    const std::string_view base = core::trim(std::string_view(name).substr(0, name.find('(')));
    static constexpr std::pair<std::string_view, CellKind> names[] = {
        {"bool", CellKind::Bool},         {"boolean", CellKind::Bool},
        {"int", CellKind::Integer},       {"oid", CellKind::Integer},
        {"int2", CellKind::Integer},      {"int4", CellKind::Integer},
        {"int8", CellKind::Integer},      {"bigint", CellKind::Integer},
        {"integer", CellKind::Integer},   {"smallint", CellKind::Integer},
        {"real", CellKind::Number},       {"float", CellKind::Number},
        {"float4", CellKind::Number},     {"float8", CellKind::Number},
        {"numeric", CellKind::Number},    {"decimal", CellKind::Number},
        {"double precision", CellKind::Number},
        {"date", CellKind::Date},         {"time", CellKind::Time},
        {"timetz", CellKind::Time},       {"json", CellKind::Json},
        {"jsonb", CellKind::Json},
    };
    for (const auto& [known, kind] : names)
        if (base == known) return kind;
    if (base.starts_with("timestamp")) return CellKind::Timestamp;
    if (base.starts_with("time ")) return CellKind::Time;
    return CellKind::Other;
}

bool is_whole_number(std::string_view text) {
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    return !text.empty() && all_digits(text);
}

std::optional<CalendarDate> parse_date(std::string_view text) {
    if (text.size() < 10 || !core::is_char_boundary(text, 10)) return std::nullopt;
    if (!all_digits(text.substr(0, 4)) || text[4] != '-' || !all_digits(text.substr(5, 2)) || text[7] != '-' ||
        !all_digits(text.substr(8, 2)))
        return std::nullopt;
    const CalendarDate date{std::stoi(std::string(text.substr(0, 4))), two_digits(text, 5), two_digits(text, 8)};
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) return std::nullopt;
    return date;
}

std::optional<TimeOfDay> parse_time_of(CellKind kind, std::string_view text) {
    if (kind == CellKind::Time) return leading_time(text);
    if (!parse_date(text) || text.size() <= 10 || (text[10] != ' ' && text[10] != 'T')) return std::nullopt;
    return leading_time(text.substr(11));
}

std::expected<std::size_t, std::size_t> scan_json(std::string_view text, std::size_t pos, int depth) {
    if (depth > max_json_depth) return std::unexpected(pos);
    pos = skip_json_space(text, pos);
    if (pos >= text.size()) return std::unexpected(text.size());
    const char first = text[pos];
    if (first == '"') return scan_string(text, pos);
    if (first == '-' || is_digit(first)) return scan_number(text, pos);
    if (first == 't' || first == 'f' || first == 'n') {
        for (std::string_view word : {"true", "false", "null"})
            if (text.substr(pos).starts_with(word)) return pos + word.size();
        return std::unexpected(pos);
    }
    if (first == '[' || first == '{') {
        const bool object = first == '{';
        const char close = object ? '}' : ']';
        pos = skip_json_space(text, pos + 1);
        if (pos < text.size() && text[pos] == close) return pos + 1;
        for (;;) {
            if (object) {
                pos = skip_json_space(text, pos);
                if (pos >= text.size()) return std::unexpected(text.size());
                if (text[pos] != '"') return std::unexpected(pos);
                auto key = scan_string(text, pos);
                if (!key) return key;
                pos = skip_json_space(text, *key);
                if (pos >= text.size()) return std::unexpected(text.size());
                if (text[pos] != ':') return std::unexpected(pos);
                ++pos;
            }
            auto value = scan_json(text, pos, depth + 1);
            if (!value) return value;
            pos = skip_json_space(text, *value);
            if (pos >= text.size()) return std::unexpected(text.size());
            if (text[pos] == close) return pos + 1;
            if (text[pos] != ',') return std::unexpected(pos);
            ++pos;
        }
    }
    return std::unexpected(pos);
}

std::optional<std::string> check_cell(CellKind kind, const CellValue& value) {
    if (value.null) return std::nullopt;
    const std::string_view text = core::trim(value.text);
    switch (kind) {
        case CellKind::Bool:
        case CellKind::Other: return std::nullopt;
        case CellKind::Enum:
            if (text.empty()) return "Pick a value";
            return std::nullopt;
        case CellKind::Integer:
            if (!is_whole_number(text)) return "Enter a whole number";
            return std::nullopt;
        case CellKind::Number:
            if (!is_number(text)) return "Enter a number";
            return std::nullopt;
        case CellKind::Date:
            if (text == "infinity" || text == "-infinity") return std::nullopt;
            if (!parse_date(text) || text.size() != 10) return "Use the form 2026-11-29";
            return std::nullopt;
        case CellKind::Time:
            if (!leading_time(text)) return "Use the form 09:30:00";
            return std::nullopt;
        case CellKind::Timestamp:
            if (text == "infinity" || text == "-infinity") return std::nullopt;
            if (!parse_date(text) || (text.size() > 10 && !parse_time_of(CellKind::Timestamp, text)))
                return "Use the form 2026-11-29 09:30:00+00";
            return std::nullopt;
        case CellKind::Json: {
            const std::string_view raw = value.text;
            auto end = scan_json(raw, 0, 0);
            if (!end) return json_message(raw, end.error());
            const std::size_t rest = skip_json_space(raw, *end);
            if (rest < raw.size()) return json_message(raw, rest);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::string picked_date_text(CellKind kind, std::string_view current, int year, int month, int day) {
    const std::string date = date_text(year, month, day);
    if (kind != CellKind::Timestamp) return date;
    if (parse_date(current)) return date + std::string(current.substr(10));
    return date + " 00:00:00";
}

std::string picked_time_text(CellKind kind, std::string_view current, int hour, int minute, CalendarDate today) {
    const std::string time = padded(hour, 2) + ":" + padded(minute, 2);
    if (kind == CellKind::Time) {
        if (leading_time(current)) return time + std::string(current.substr(5));
        return time + ":00";
    }
    if (kind != CellKind::Timestamp) return time;
    const std::string date = parse_date(current) ? std::string(current.substr(0, 10))
                                                 : date_text(today.year, today.month, today.day);
    if (parse_time_of(CellKind::Timestamp, current)) return date + " " + time + std::string(current.substr(16));
    return date + " " + time + ":00";
}

std::string initial_value(CellKind kind, const std::vector<std::string>& enum_labels) {
    switch (kind) {
        case CellKind::Json: return "{}";
        case CellKind::Enum: return enum_labels.empty() ? std::string() : enum_labels.front();
        case CellKind::Bool: return "false";
        default: return {};
    }
}

}  // namespace db
