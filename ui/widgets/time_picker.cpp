#include "ui/widgets/time_picker.h"

#include <algorithm>

#include "ui/widgets/button.h"
#include "ui/widgets/calendar.h"
#include "ui/internal.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/select.h"
#include "ui/widgets/widget_kit.h"

namespace quorl {
namespace {

constexpr std::string_view kIconClock = "\xEE\x82\x87"; // U+E087
constexpr float kPeriodColumnHeight = 216;
constexpr float kPeriodTopAm = 92; // puts the chosen entry in the centre band 92..124
constexpr float kPeriodTopPm = 58;
constexpr float kPeriodWidth = 50, kPeriodHeight = 32;
constexpr std::uint64_t kJustOpenedFrames = 3;

struct TriggerHover {
    float value = 0;
};

std::string two_digits(std::int32_t v) { return (v < 10 ? "0" : "") + std::to_string(v); }

float density_term(std::uint8_t density) { return density == 0 ? -6.0f : density >= 2 ? 4.0f : 0.0f; }

void open_child(Ctx& ctx, std::int32_t node) {
    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(node);
}

void divider(Ctx& ctx) {
    std::int32_t d = new_node(ctx, 0);
    ctx.nodes[std::size_t(d)].width = fixed(1);
    ctx.nodes[std::size_t(d)].align_self = Align::Stretch;
    ctx.nodes[std::size_t(d)].background = ctx.theme.palette[kBorder];
}

// The top and bottom rows of the wheels fade into the popover's fill.
void paint_wheel_fade(Ctx& ctx, std::int32_t index) {
    const Node& n = ctx.nodes[std::size_t(index)];
    const Colour fill = ctx.theme.palette[kRaised];
    const Colour clear = with_alpha(fill, 0);
    const float x = n.x + n.padding[kLeft], w = n.w - n.padding[kLeft] - n.padding[kRight];
    const float top = n.y + n.padding[kTop], bottom = n.y + n.h - n.padding[kBottom];
    gradient_rect(ctx, {x, top, w, kWheelFadeHeight}, {}, fill, clear);
    gradient_rect(ctx, {x, bottom - kWheelFadeHeight, w, kWheelFadeHeight}, {}, clear, fill);
}

// AM and PM; a click on the one not chosen moves the hour by twelve.
void period_column(Ctx& ctx, std::uint32_t id, std::int32_t& hour) {
    const auto& p = ctx.theme.palette;
    const bool pm = hour >= 12;
    std::int32_t column = new_node(ctx, 0);
    {
        Node& c = ctx.nodes[std::size_t(column)];
        c.height = fixed(kPeriodColumnHeight);
        c.gap = 2;
        c.padding[kLeft] = c.padding[kRight] = 4;
        c.padding[kTop] = pm ? kPeriodTopPm : kPeriodTopAm;
    }
    open_child(ctx, column);
    std::int32_t toggled = -1;
    for (std::uint32_t index = 0; index < 2; ++index) {
        std::uint32_t child = finalise_hash((index ^ id ^ 0x811C9D6Cu) * 0x502C3F11u);
        if (child == 0) child = 1;
        const Response r = interact(ctx, child, 0);
        const bool chosen = (index == 1) == pm;
        std::int32_t entry = new_node(ctx, child);
        {
            Node& e = ctx.nodes[std::size_t(entry)];
            e.direction = Direction::Row;
            e.align = Align::Center;
            e.justify = Justify::Center;
            e.width = fixed(kPeriodWidth);
            e.height = fixed(kPeriodHeight);
            for (float& radius : e.radii) radius = std::max(6.0f, ctx.theme.sizes[kRadiusMd] - 6);
            e.background = chosen ? p[kSolid] : r.hovered ? p[kHoverTint] : 0;
            e.flags |= kClick;
        }
        open_child(ctx, entry);
        text_node(ctx, index == 0 ? "AM" : "PM", kFontRegular, text_size(ctx, kTextSm), chosen ? p[kOnSolid] : p[kText],
                  false, 1.0f);
        end_container(ctx);
        hand_cursor_if(ctx, r.hovered);
        if (r.clicked && !chosen) toggled = std::int32_t(index);
    }
    end_container(ctx);
    if (toggled >= 0) hour = (hour + 12) % 24;
}

} // namespace

std::string time_text(std::int32_t hour, std::int32_t minute, bool twelve_hour) {
    if (!twelve_hour) return two_digits(hour) + ":" + two_digits(minute);
    std::int32_t h = hour % 12;
    return std::to_string(h == 0 ? 12 : h) + ":" + two_digits(minute) + (hour < 12 ? " AM" : " PM");
}

bool time_picker(Ctx& ctx, std::string_view label, std::int32_t& hour_io, std::int32_t& minute_io,
                 const TimePickerOptions& o) {
    const auto& p = ctx.theme.palette;
    const std::int32_t step = o.minute_step < 1 ? 5 : o.minute_step;
    const std::uint32_t id = id_from_label(ctx, label);
    const std::uint32_t key = id ^ kTimePopupKey;
    const bool have_record = picker_popup_record(ctx, key);
    const Response r = interact(ctx, id, kFocusable);
    if (have_record && r.clicked) set_popup_open(ctx, key, !popup_open(ctx, key));
    float hover = 0;
    {
        float& value = state<TriggerHover>(ctx, id).value;
        approach(ctx, value, r.hovered ? 1.0f : 0.0f);
        hover = value;
    }
    const bool open = have_record && popup_open(ctx, key);
    const std::uint8_t density = effective_density(ctx, 255);
    std::int32_t hour = std::clamp(hour_io, 0, 23);
    std::int32_t minute = std::clamp(minute_io, 0, 59);

    const bool labelled = field_label(ctx, o.label, o.width, o.width_mode).has_value();
    std::int32_t trigger = picker_trigger(ctx, id, r.hovered, hover, open, o.width, o.width_mode, kTimeTriggerWidth, labelled);
    ctx.nodes[std::size_t(trigger)].height = fixed(ctx.theme.sizes[kHeightMd] + density_term(density));
    icon_node(ctx, kIconClock, 16, p[kTextMuted]);
    std::int32_t t = text_node(ctx, time_text(hour, minute, o.twelve_hour), kFontRegular, text_size(ctx, kTextMd), p[kText],
                               false, 1.3f);
    ctx.nodes[std::size_t(t)].width = fill(1);
    end_container(ctx);
    focus_ring(ctx, trigger, r.focus_visible ? 1.0f : 0.0f);
    if (labelled) end_container(ctx);
    ctx.last_interactive_id = id;
    ctx.last_node = trigger;
    if (!have_record) return false;

    PopupShow show;
    show.popup_id = key;
    show.anchor_id = id;
    show.padding = 0;
    show.gap = 6;
    if (!begin_popup(ctx, show).visible) return false;
    bool just_opened = false;
    for (const PopupRecord& record : ctx.popups)
        if (record.id == key) just_opened = record.open && ctx.frame - record.opened_frame < kJustOpenedFrames;

    const std::int32_t before_hour = hour, before_minute = minute;
    std::int32_t content = new_node(ctx, 0);
    {
        Node& c = ctx.nodes[std::size_t(content)];
        c.direction = Direction::Row;
        c.gap = 4;
        const std::array<float, 4> bases = {6, 4, 6, 4};
        for (int side = 0; side < 4; ++side)
            c.padding[side] = widget_padding(ctx, bases[std::size_t(side)], kSlotPopup, side, {}, density);
        c.flags |= kPaintAfter;
    }
    set_paint(ctx, content, paint_wheel_fade);
    open_child(ctx, content);

    std::int32_t picked = 0;
    if (o.twelve_hour) {
        if (value_column(ctx, "#h", 12, hour % 12, 1, true, picked, just_opened)) hour = picked + (hour >= 12 ? 12 : 0);
    } else if (value_column(ctx, "#h", 24, hour, 1, false, picked, just_opened)) {
        hour = picked;
    }
    divider(ctx);
    if (value_column(ctx, "#m", 60, minute, step, false, picked, just_opened)) minute = picked;
    if (o.twelve_hour) {
        divider(ctx);
        period_column(ctx, id, hour);
    }
    end_container(ctx); // content
    end_popup(ctx);

    hour_io = hour;
    minute_io = minute;
    ctx.last_interactive_id = id;
    ctx.last_node = trigger;
    return hour != before_hour || minute != before_minute;
}

} // namespace quorl
