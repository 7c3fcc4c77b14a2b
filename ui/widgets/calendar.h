// Choosing a span of calendar days: the date range picker (a field-like
// trigger with the range as text, opening a popover of presets and one or
// two month calendars), the month calendar on its own, and the trigger that
// the time picker shares. Weeks start on Monday.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/widgets/painters.h"
#include "ui/widgets/pickers.h"
#include "ui/quorl.h"

namespace quorl {

constexpr std::uint32_t kRangePopupKey = 0xDA7F; // picker id XOR this
constexpr float kRangeTriggerWidth = 280;
constexpr float kMonthColumnWidth = 252;
constexpr float kDayCellHeight = 36;
constexpr int kRangePresets = 7;

// Days counted from 1970-01-01 (day 0), proleptic Gregorian; negative before.
std::int32_t day_number(const Date& date);
Date date_of_day(std::int32_t day);
// 0 Monday .. 6 Sunday.
int weekday_of_day(std::int32_t day);
// "January".."December"; empty outside 1 to 12.
std::string_view month_name(std::int32_t month);

struct RangePreset {
    std::string_view text;
    DateRange range;
};
// "Today", "Yesterday", "Last 7 days", "Last 30 days", "This month",
// "Last month", "This year", computed from today.
std::array<RangePreset, kRangePresets> range_presets(const Date& today);

struct DateRangePickerOptions {
    float width = 0;
    std::uint8_t width_mode = 0; // 0 fill the parent, 1 fill by weight, 2 fixed, else passed on; width 0 and mode 0: not given
    std::optional<std::string_view> label;       // the part before "##" is shown
    std::optional<std::string_view> placeholder; // absent: "Pick a date range"
    bool compact = false;                        // no presets
};

// Kept under the calendar's id.
struct CalendarState {
    std::int32_t view_year = 0, view_month = 0; // the first month shown
    std::int32_t hovered_day = 0;
    bool hovering = false; // hovered_day names a day cell under the pointer
    bool initialised = false;
    bool selecting = false; // after the first click of a new range
};

// True in the frame the range changed (a preset or a calendar click).
bool date_range_picker(Ctx& ctx, std::string_view label, DateRange& range, const DateRangePickerOptions& options = {});
// One month, or two side by side for a count of 2 or more; true when a day
// was clicked.
bool month_calendar(Ctx& ctx, std::string_view id_label, DateRange& range, int months);

// Opens the trigger node and leaves it as the current parent: the caller
// adds its icon and text and closes it.
std::int32_t picker_trigger(Ctx& ctx, std::uint32_t id, bool hovered, float hover, bool open, float width,
                            std::uint8_t width_mode, float default_width, bool inside_label);
// The record of a picker's popup under key, found, reused or added; false
// when all 32 records are busy, and the picker then stays closed.
bool picker_popup_record(Ctx& ctx, std::uint32_t key);

} // namespace quorl
