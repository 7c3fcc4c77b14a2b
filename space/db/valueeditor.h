#pragma once
// The editors of one cell value, picked by the column's value kind: a check
// box or a true/false/NULL strip for booleans, a list for enums, number
// fields that refuse what cannot become a number, date and time fields with
// their pickers, a text area for JSON and a field for the rest. The edit
// sheet, the insert sheet and the Data tab's edit bar all use them.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "space/db/cells.h"
#include "space/db/rowedit.h"
#include "ui/quorl.h"

namespace db {

struct EditorAnswer {
    bool changed = false;
    bool submitted = false;  // Enter in a one-line field
};

// Whether a typed number field may hold this text: for numbers digits and
// + - . E e anywhere; for whole numbers digits with one sign only first.
// Other kinds accept everything.
bool accept_typed_number(CellKind kind, std::string_view text);

// The placeholder of a date, time or timestamp field, or empty.
std::string_view date_time_sample(CellKind kind);

// A NULL value shows the kind's own editor over an empty text with the
// placeholder "NULL": typing or picking sets the value, Enter submits.
// `height` 0: none (a one-line field where the kind allows it). `small`
// gives the fields and buttons the small size; `focus` gives the text field
// the keyboard when it first shows, its text selected so that typing
// replaces it (the Data tab's edit bar, opened by a double click, is typed
// into at once).
EditorAnswer value_editor(quorl::Ctx& ctx, std::string_view id_label, CellKind kind,
                          const std::vector<std::string>& labels, bool nullable, CellValue& value, float height,
                          bool small, bool focus = false);

// One column of the insert sheet: its name and type, its value or its
// default, and what it still needs. `focus`: its field takes the keyboard
// when the sheet opens; "Set a value" gives it the keyboard too.
// when the sheet opens.
void insert_field_row(quorl::Ctx& ctx, NewRowField& field, bool busy, bool focus = false);

}  // namespace db
