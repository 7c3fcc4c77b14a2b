// The time picker: the date range picker's trigger with a clock icon and the
// time as text, opening a popover of scrolling hour and minute wheels and,
// in 12-hour mode, an AM/PM pair.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/quorl.h"

namespace quorl {

constexpr std::uint32_t kTimePopupKey = 0x7177; // picker id XOR this
constexpr float kTimeTriggerWidth = 150;
constexpr float kWheelFadeHeight = 34;

struct TimePickerOptions {
    float width = 0;
    std::uint8_t width_mode = 0; // as the date range picker's
    std::optional<std::string_view> label;
    std::int32_t minute_step = 0; // below 1: 5
    bool twelve_hour = false;
};

// "9:05 AM" and "12:30 PM" in 12-hour mode, else "09:05"; hour 0..23 and
// minute 0..59.
std::string time_text(std::int32_t hour, std::int32_t minute, bool twelve_hour);

// True in the frame the hour or the minute changed. Both are written back,
// clamped to 0..23 and 0..59, while the popover is open.
bool time_picker(Ctx& ctx, std::string_view label, std::int32_t& hour, std::int32_t& minute,
                 const TimePickerOptions& options = {});

} // namespace quorl
