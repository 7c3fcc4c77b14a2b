// The date field with its Monday-first month calendar, and the colour field
// with its saturation/value square, hue bar and preset swatches.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/quorl.h"

namespace quorl {

constexpr std::uint32_t kDatePopupKey = 0xDA7E;
constexpr std::uint32_t kColourPopupKey = 0xC010E;
constexpr float kCalendarWidth = 250;

// year 0 or less: no date.
struct Date {
    std::int32_t year = 0, month = 0, day = 0;
    bool operator==(const Date&) const = default;
};

struct CalendarOptions {
    bool has_minimum = false;
    Date minimum;
};

struct DateFieldOptions {
    SideOverrides padding{};
    CalendarOptions calendar;
    float width = 0;
    std::uint8_t width_kind = 0; // 0: none; else a SizeKind + 1
    std::optional<std::string_view> label;
    std::optional<std::string_view> placeholder; // absent: "Pick a date"
    std::uint8_t density = 255;
};

// Replaces the system's local date as today's date (tests, demos).
void set_fixed_today(Ctx& ctx, std::optional<Date> date);
Date today_of(Ctx& ctx);

bool is_leap_year(std::int32_t year);
std::int32_t days_in_month(std::int32_t year, std::int32_t month);
// 0 = Sunday.
int weekday(std::int32_t year, std::int32_t month, std::int32_t day);
// "Mar 5, 2025"; empty for no date or a month outside 1 to 12.
std::string date_text(const Date& date);

// True in the frame a day is picked.
bool calendar(Ctx& ctx, std::string_view label, Date& date, const CalendarOptions& options);
bool date_field(Ctx& ctx, std::string_view label, Date& date, const DateFieldOptions& options);

struct Hsv {
    float hue = 0, saturation = 0, value = 0;
};
Hsv rgb_to_hsv(Colour c);
Colour hsv_to_rgb(const Hsv& hsv); // alpha 255

// Kept under the colour field's id, so the hue survives a grey or black.
struct PickerHsv {
    Hsv hsv;
    bool initialised = false;
};

constexpr std::array<Colour, 8> kColourPresets = {
    hex(0x111111), hex(0x7747ff), hex(0x0562ef), hex(0x00864b),
    hex(0xf3ad20), hex(0xc25300), hex(0xd1403a), hex(0xd23286),
};

// True when any byte of the colour differs from its value at the call's start.
bool colour_field(Ctx& ctx, std::string_view label, Colour& colour);

} // namespace quorl
