#pragma once
// The kind of a table cell's value, by its column's type, and the checks a
// typed value passes before it goes to the database; the date and time
// parsers and the texts the pickers write. Nothing here builds SQL: a
// checked text is handed on unchanged.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db {

enum class CellKind : std::uint8_t { Bool, Enum, Integer, Number, Date, Time, Timestamp, Json, Other };

// An edited cell: its text, or NULL.
struct CellValue {
    std::string text;
    bool null = false;
    bool operator==(const CellValue&) const = default;
};

struct CalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const CalendarDate&) const = default;
};

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    bool operator==(const TimeOfDay&) const = default;
};

// JSON values nested deeper than this are refused.
inline constexpr int max_json_depth = 200;

CellKind cell_kind(std::string_view type, bool has_enum_labels);
// Nothing when the value may go to the database, else the message shown with
// the field. NULL is never refused.
std::optional<std::string> check_cell(CellKind kind, const CellValue& value);

// An optional sign and one or more ASCII digits, nothing else; no range check.
bool is_whole_number(std::string_view text);
// YYYY-MM-DD at the start of the text (the day is not checked against the month).
std::optional<CalendarDate> parse_date(std::string_view text);
// For Time, HH:MM at the start of the text; for other kinds, the HH:MM after
// a date and a space or "T".
std::optional<TimeOfDay> parse_time_of(CellKind kind, std::string_view text);
// One JSON value from `position`: the position after it, or (as the error)
// the position of the first fault.
std::expected<std::size_t, std::size_t> scan_json(std::string_view text, std::size_t position, int depth);

// The field's text after a pick in the date or the time picker.
std::string picked_date_text(CellKind kind, std::string_view current, int year, int month, int day);
std::string picked_time_text(CellKind kind, std::string_view current, int hour, int minute, CalendarDate today);

// The first text of a new row's field that has to be set; never NULL.
std::string initial_value(CellKind kind, const std::vector<std::string>& enum_labels);

}  // namespace db
