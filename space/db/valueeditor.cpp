/*
 * Draws the input for one database cell in the form that suits its kind, and the row that lets a
 * new record's field take its default, NULL or a typed value. The cell's text and its null flag
 * are the state the widgets share: they edit the text in place, and the pickers parse it and write
 * it back. insert_field_row builds on value_editor, which hands dates and times to
 * date_time_editor and reports through EditorAnswer whether the value changed or was submitted.
 * The code runs once per frame, so what must outlast a frame sits in the caller's value or in
 * quorl's state.
 */
#include "space/db/valueeditor.h"

#include <array>

#include "space/db/columns.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/button.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/field.h"
#include "ui/widgets/pickers.h"
#include "ui/widgets/select.h"
#include "ui/widgets/time_picker.h"

namespace db {
namespace {

constexpr std::string_view glyph_key = "\xEE\x92\xA3";  // U+E4A3
constexpr std::size_t insert_type_characters = 26;
constexpr std::size_t insert_default_characters = 44;

// Compares against ASCII digits only, so the locale plays no part and a negative char, such as a
// byte of UTF-8 text, is simply no digit.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::uint8_t size_of(bool small) { return small ? quorl::kSizeSmall : quorl::kSizeMedium; }

// A NULL value shows its kind's own editor over an empty text with this
// placeholder, so that typing or picking sets the value as in any other cell.
constexpr std::string_view null_placeholder = "NULL";

// Typing and picking work on the same value.text. The text field comes first, then the pickers
// parse what it now holds, so a date typed or picked in this frame is already what the time picker
// reads. Timestamp gets both pickers, Date and Time one each. The answer is only ever set to true
// here, so a later widget can't undo what an earlier one reported.
void date_time_editor(quorl::Ctx& ctx, CellValue& value, CellKind kind, bool small, bool focus, bool null,
                      EditorAnswer& answer) {
    quorl::Style row;
    row.gap = 8;
    row.align = quorl::Align::Center;
    quorl::row(ctx, row);
    // Empty text is not reported as an error. The check has to precede the field because the
    // message is one of its options, so a problem typed in this frame shows in the next.
    const std::optional<std::string> check =
        value.text.empty() ? std::nullopt : check_cell(kind, value);
    quorl::TextFieldOptions field;
    field.width = kind == CellKind::Timestamp ? 200 : 140;
    field.width_kind = 3;
    field.placeholder = null ? null_placeholder : date_time_sample(kind);
    field.size = small ? 1 : 0;
    field.autofocus = focus;
    field.select_on_autofocus = focus;
    if (check) field.error = *check;
    const std::uint32_t typed = quorl::text_input(ctx, "t", value.text, field);
    if (typed & quorl::kFieldChanged) answer.changed = true;
    if (typed & quorl::kFieldSubmitted) answer.submitted = true;
    if (kind == CellKind::Date || kind == CellKind::Timestamp) {
        quorl::Date shown;
        // Text that doesn't parse leaves the picker on a default date, and the typed text stays as
        // it is until a day is picked.
        if (const std::optional<CalendarDate> at = parse_date(value.text)) shown = {at->year, at->month, at->day};
        quorl::DateFieldOptions picker;
        picker.width = 136;
        picker.width_kind = 3;
        // A date without a positive year is not taken as a pick, so it can't overwrite the text.
        if (quorl::date_field(ctx, "d", shown, picker) && shown.year > 0) {
            value.text = picked_date_text(kind, value.text, shown.year, shown.month, shown.day);
            answer.changed = true;
        }
    }
    if (kind == CellKind::Time || kind == CellKind::Timestamp) {
        std::int32_t hour = 0, minute = 0;
        if (const std::optional<TimeOfDay> at = parse_time_of(kind, value.text)) hour = at->hour, minute = at->minute;
        const std::int32_t hour_before = hour, minute_before = minute;
        quorl::TimePickerOptions picker;
        picker.width = 92;
        picker.width_mode = 2;
        picker.minute_step = 1;
        // A pick counts only if it differs from the hour and minute shown. With 09:30 shown,
        // choosing 09:30 again leaves the text alone, along with any seconds it holds.
        if (quorl::time_picker(ctx, "tm", hour, minute, picker) && (hour != hour_before || minute != minute_before)) {
            const quorl::Date today = quorl::today_of(ctx);
            value.text = picked_time_text(kind, value.text, hour, minute, {today.year, today.month, today.day});
            answer.changed = true;
        }
    }
    quorl::end_container(ctx);
}

}  // namespace

// Filters characters, not whole numbers, because half-typed input such as "-" or "1e" must get
// through on the way to a valid one. Integer takes a sign only in front: "-4" passes, "4-"
// doesn't. Number takes its signs, points and exponents anywhere, so "1-2" passes here and is left
// to check_cell. Empty text and the other kinds pass.
bool accept_typed_number(CellKind kind, std::string_view text) {
    if (kind == CellKind::Number) {
        for (const char c : text)
            if (!is_digit(c) && c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') return false;
        return true;
    }
    if (kind == CellKind::Integer) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (is_digit(c)) continue;
            if (i == 0 && (c == '+' || c == '-')) continue;
            return false;
        }
        return true;
    }
    return true;
}

std::string_view date_time_sample(CellKind kind) {
    switch (kind) {
        case CellKind::Date: return "2026-11-29";
        case CellKind::Time: return "09:30:00";
        case CellKind::Timestamp: return "2026-11-29 09:30:00+00";
        default: return "";
    }
}

// Draws one editor chosen by kind and edits value in place. A height above 0 turns plain text into
// an area that high and replaces the 110 of the Json area; the other kinds ignore it. The text
// areas and the choice widgets never report submitted. The id pushed at the start is popped at the
// end, so a return added in between would leave it on the stack.
EditorAnswer value_editor(quorl::Ctx& ctx, std::string_view id_label, CellKind kind,
                          const std::vector<std::string>& labels, bool nullable, CellValue& value, float height,
                          bool small, bool focus) {
    EditorAnswer answer;
    quorl::push_label_id(ctx, id_label);
    // Bool is left out because it handles NULL itself, as a third option or as an unticked box.
    const bool null = value.null && kind != CellKind::Bool;
    if (null) value.text.clear();
    if (kind == CellKind::Bool) {
        if (nullable) {
            static constexpr std::array<std::string_view, 3> items{"true", "false", "NULL"};
            // Any text other than "true" shows as false.
            std::int32_t chosen = value.null ? 2 : value.text == "true" ? 0 : 1;
            quorl::OptionStripArgs strip;
            strip.size = size_of(small);
            if (quorl::option_strip(ctx, "b", items, chosen, strip)) {
                value.text = chosen == 0 ? "true" : "false";
                // Choosing NULL leaves "false" in the text, so the null flag must be read before
                // the text.
                value.null = chosen == 2;
                answer.changed = true;
            }
        } else {
            bool ticked = !value.null && value.text == "true";
            if (quorl::checkbox(ctx, "True", ticked)) {
                value.text = ticked ? "true" : "false";
                value.null = false;
                answer.changed = true;
            }
        }
    } else if (kind == CellKind::Enum) {
        std::vector<std::string_view> items(labels.begin(), labels.end());
        // Stays -1, no selection, when the text matches none of the labels, as with a NULL.
        std::int32_t chosen = -1;
        for (std::size_t i = 0; i < labels.size(); ++i)
            if (labels[i] == value.text) chosen = std::int32_t(i);
        quorl::SelectOptions list;
        list.width = 220;
        list.width_kind = 3;
        if (null) list.placeholder = null_placeholder;
        if (small) list.height = 28;
        if (quorl::select(ctx, "e", items, chosen, list) && chosen >= 0 && std::size_t(chosen) < labels.size()) {
            value.text = labels[std::size_t(chosen)];
            answer.changed = true;
        }
    } else if (kind == CellKind::Integer || kind == CellKind::Number) {
        // The field edits value.text directly, so a copy is needed to take back input the filter
        // refuses.
        const std::string before = value.text;
        const std::optional<std::string> check = value.text.empty() ? std::nullopt : check_cell(kind, value);
        quorl::TextFieldOptions field;
        field.placeholder = null                        ? null_placeholder
                            : kind == CellKind::Integer ? "A whole number"
                                                        : "A number";
        field.size = small ? 1 : 0;
        field.autofocus = focus;
        field.select_on_autofocus = focus;
        if (check) field.error = *check;
        const std::uint32_t typed = quorl::text_input(ctx, "n", value.text, field);
        // A refused edit is undone whole and not reported as a change: "12a" in an Integer goes
        // back to "12", and a NULL stays NULL.
        if ((typed & quorl::kFieldChanged) && !accept_typed_number(kind, value.text)) {
            value.text = before;
        } else {
            answer.changed = (typed & quorl::kFieldChanged) != 0;
        }
        answer.submitted = (typed & quorl::kFieldSubmitted) != 0;
    } else if (kind == CellKind::Date || kind == CellKind::Time || kind == CellKind::Timestamp) {
        date_time_editor(ctx, value, kind, small, focus, null, answer);
    } else if (kind == CellKind::Json) {
        quorl::TextFieldOptions area;
        area.placeholder = null ? null_placeholder : "{ }";
        area.area_height = height > 0 ? height : 110;
        area.autofocus = focus;
        area.select_on_autofocus = focus;
        answer.changed = (quorl::text_area(ctx, "j", value.text, area) & quorl::kFieldChanged) != 0;
        // Runs after the area, so the message already matches what was typed in this frame.
        if (const std::optional<std::string> check = check_cell(kind, value))
            quorl::text(ctx, *check, 0, 12, quorl::theme_marker(17), true);
    } else if (height > 0) {
        quorl::TextFieldOptions area;
        area.area_height = height;
        if (null) area.placeholder = null_placeholder;
        area.autofocus = focus;
        area.select_on_autofocus = focus;
        answer.changed = (quorl::text_area(ctx, "x", value.text, area) & quorl::kFieldChanged) != 0;
    } else {
        quorl::TextFieldOptions field;
        if (null) field.placeholder = null_placeholder;
        field.size = small ? 1 : 0;
        field.autofocus = focus;
        field.select_on_autofocus = focus;
        const std::uint32_t typed = quorl::text_input(ctx, "x", value.text, field);
        answer.changed = (typed & quorl::kFieldChanged) != 0;
        answer.submitted = (typed & quorl::kFieldSubmitted) != 0;
    }
    // Comes after the widgets, since they need to know the value was NULL when the frame began.
    // Only a real change ends the NULL; focusing the field doesn't.
    if (null && answer.changed) value.null = false;
    quorl::pop_id(ctx);
    return answer;
}

namespace {
// A field that "Set a value" just brought back takes the keyboard when it shows.
struct ValueAsked {
    bool pending = false;
};
}  // namespace

// Draws a header, then either the default with a button to replace it or the value editor with the
// ways back. The ids used here are fixed labels and none is pushed for the column, so the caller
// must give each row its own id scope.
void insert_field_row(quorl::Ctx& ctx, NewRowField& field, bool busy, bool focus) {
    const ColumnInfo& column = field.column;
    ValueAsked& asked = quorl::state<ValueAsked>(ctx, quorl::id_from_label(ctx, "set-value"));
    quorl::Style header;
    header.width = quorl::fill();
    header.gap = 6;
    header.align = quorl::Align::Center;
    quorl::row(ctx, header);
    if (column.key_position) quorl::text(ctx, glyph_key, 4, 12, quorl::theme_marker(16), false);
    quorl::text(ctx, column.name, 1, 12.5f, quorl::theme_marker(5), false);
    quorl::text(ctx, cut_text(column.type, insert_type_characters), 0, 11, quorl::theme_marker(7), false);
    quorl::fill_spacer(ctx);
    // Required means that leaving the column out can't work: it refuses NULL and has no default to
    // fall back on.
    if (!column.nullable && !column.default_value) {
        quorl::BadgeOptions required;
        required.tone = quorl::kToneWarning;
        quorl::badge(ctx, "required", required);
    }
    quorl::end_container(ctx);

    quorl::begin_disabled(ctx, busy);
    quorl::Style body;
    body.width = quorl::fill();
    body.gap = 6;
    quorl::column(ctx, body);
    if (field.mode == NewRowMode::UseDefault) {
        quorl::Style row;
        row.width = quorl::fill();
        row.gap = 8;
        row.align = quorl::Align::Center;
        quorl::row(ctx, row);
        const std::string told = column.default_value
                                     ? "default: " + cut_text(*column.default_value, insert_default_characters)
                                     : std::string("default: NULL");
        quorl::text(ctx, told, 3, 11.5f, quorl::theme_marker(7), false);
        quorl::fill_spacer(ctx);
        quorl::ButtonOptions set;
        set.size = quorl::kSizeSmall;
        set.variant = quorl::kButtonSecondary;
        set.disabled = busy;
        if (quorl::label_button(ctx, "Set a value", set)) {
            field.mode = NewRowMode::SetValue;
            field.value = {initial_value(field.kind, field.labels), false};
            asked.pending = true;
        }
        quorl::end_container(ctx);
    } else {
        // SetNull is turned into SetValue with the null flag set, so from here on NULL lives only
        // in field.value.null and the editor can be typed into at once.
        if (field.mode == NewRowMode::SetNull) {
            field.mode = NewRowMode::SetValue;
            field.value = {"", true};
        }
        // The answer is not needed, as the value is edited in place. Height 0 keeps plain text on
        // one line.
        value_editor(ctx, "v", field.kind, field.labels, column.nullable, field.value, 0, false, focus || asked.pending);
        asked.pending = false;
        quorl::Style row;
        row.gap = 4;
        row.align = quorl::Align::Center;
        quorl::row(ctx, row);
        quorl::ButtonOptions ghost;
        ghost.size = quorl::kSizeSmall;
        ghost.variant = quorl::kButtonGhost;
        // The button is drawn only when the conditions before it hold. Bool is left out because
        // its option strip already offers NULL.
        if (column.nullable && !field.value.null && field.kind != CellKind::Bool &&
            quorl::label_button(ctx, "Set NULL", ghost))
            field.value = {"", true};
        // Offered only where the column can be left out of the insert. Going back to the default
        // discards what was typed.
        if ((column.nullable || column.default_value) && quorl::label_button(ctx, "Use the default", ghost)) {
            field.mode = NewRowMode::UseDefault;
            field.value = {};
        }
        quorl::end_container(ctx);
        const std::optional<std::string> problem = check_new_row_field(field);
        // An empty field that is merely required shows no red message. The test compares the exact
        // text "Required", so it must match the wording check_new_row_field returns.
        if (problem && !(*problem == "Required" && field.value.text.empty()))
            quorl::text(ctx, *problem, 0, 12, quorl::theme_marker(17), true);
    }
    quorl::end_container(ctx, true);
}

}  // namespace db
