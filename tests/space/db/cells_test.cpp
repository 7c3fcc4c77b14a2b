/*
 * Pins down how a database cell's text is handled, through tables of inputs and expected results.
 * A type name is mapped to a CellKind; the kind decides which texts check_cell takes and which
 * message it gives, and it steers the date and time readers, the picker texts and a new field's
 * first value as well. The functions are called directly with plain values, so no server or helper
 * is needed and the tests share no state. Many rows sit on a boundary, so changing one changes the
 * rule it holds.
 */
#include "space/db/cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using db::CellKind;
using Message = std::optional<std::string>;

TEST(CellKinds, come_from_the_type_name) {
    struct Case {
        std::string type;
        // Passed to cell_kind beside the name. It makes an Enum of the plain name "mood", but the
        // array suffix wins over it, so "mood[]" is Other just like "integer[]".
        bool labels;
        CellKind kind;
    };
    // Names are matched without regard to case or outer blanks, as " BOOL " shows, and a precision
    // in brackets does not matter even in the middle: "time(3) without time zone" is still Time. A
    // longer name must not be taken for a shorter one, since "timestamp(3) with time zone" also
    // begins with "time" but is Timestamp. Names with no kind of their own, the empty one
    // included, end as Other.
    for (const Case& c : std::vector<Case>{
             {"boolean", false, CellKind::Bool},
             {" BOOL ", false, CellKind::Bool},
             {"mood", true, CellKind::Enum},
             {"mood[]", true, CellKind::Other},
             {"integer[]", false, CellKind::Other},
             {"text[]", false, CellKind::Other},
             {"int", false, CellKind::Integer},
             {"oid", false, CellKind::Integer},
             {"bigint", false, CellKind::Integer},
             {"Numeric(10, 2)", false, CellKind::Number},
             {"double precision", false, CellKind::Number},
             {"float8", false, CellKind::Number},
             {"date", false, CellKind::Date},
             {"time", false, CellKind::Time},
             {"timetz", false, CellKind::Time},
             {"time with time zone", false, CellKind::Time},
             {"time(3) without time zone", false, CellKind::Time},
             {"timestamp(3) with time zone", false, CellKind::Timestamp},
             {"timestamptz", false, CellKind::Timestamp},
             {"timestamp without time zone", false, CellKind::Timestamp},
             {"jsonb", false, CellKind::Json},
             {"character varying(20)", false, CellKind::Other},
             {"uuid", false, CellKind::Other},
             {"", false, CellKind::Other},
         })
        EXPECT_EQ(db::cell_kind(c.type, c.labels), c.kind) << c.type;
}

TEST(CellChecks, each_kind_accepts_its_forms_and_refuses_the_rest) {
    struct Case {
        CellKind kind;
        std::string text;
        // Empty when the text is accepted, otherwise the exact wording of the refusal.
        Message message;
    };
    // These kinds have one message each, whatever was wrong with the text; the JSON rows spell
    // theirs out because they name the character and its place.
    const Message whole = "Enter a whole number", number = "Enter a number", date = "Use the form 2026-11-29",
                  time = "Use the form 09:30:00", stamp = "Use the form 2026-11-29 09:30:00+00";
    // These are checks of form, so "2026-02-31" passes with a month within 1 to 12 and a day
    // within 1 to 31, and so does an integer far beyond 64 bits. Text behind the minutes does not
    // spoil a time, which lets "09:30 pm" through. JSON columns count bytes from 1 while the
    // message quotes a whole character: in ["ü" ü] the first ü takes columns 3 and 4, so the
    // second is reported at column 7. A broken word is reported at its first letter, "tru" at
    // column 1.
    for (const Case& c : std::vector<Case>{
             {CellKind::Bool, "maybe", std::nullopt},
             {CellKind::Other, "", std::nullopt},
             {CellKind::Enum, "  ", "Pick a value"},
             {CellKind::Enum, "ok", std::nullopt},
             {CellKind::Integer, "+7", std::nullopt},
             {CellKind::Integer, "-0", std::nullopt},
             {CellKind::Integer, " 007 ", std::nullopt},
             {CellKind::Integer, "99999999999999999999999", std::nullopt},
             {CellKind::Integer, "1.0", whole},
             {CellKind::Integer, "1e3", whole},
             {CellKind::Integer, "", whole},
             {CellKind::Integer, "-", whole},
             {CellKind::Integer, "+-1", whole},
             {CellKind::Number, "1.", std::nullopt},
             {CellKind::Number, ".5", std::nullopt},
             {CellKind::Number, "-2e+10", std::nullopt},
             {CellKind::Number, "3E5", std::nullopt},
             {CellKind::Number, " NaN ", std::nullopt},
             {CellKind::Number, "Infinity", std::nullopt},
             {CellKind::Number, "-INFINITY", std::nullopt},
             {CellKind::Number, ".", number},
             {CellKind::Number, "1e", number},
             {CellKind::Number, "e5", number},
             {CellKind::Number, "1.2.3", number},
             {CellKind::Number, "+infinity", number},
             {CellKind::Number, "1,5", number},
             {CellKind::Date, "2026-02-31", std::nullopt},
             {CellKind::Date, "0000-01-01", std::nullopt},
             {CellKind::Date, " 2026-11-29 ", std::nullopt},
             {CellKind::Date, "infinity", std::nullopt},
             {CellKind::Date, "Infinity", date},
             {CellKind::Date, "2026-1-29", date},
             {CellKind::Date, "2026-11-29x", date},
             {CellKind::Date, "2026-13-01", date},
             {CellKind::Date, "2026-00-10", date},
             {CellKind::Date, "2026-01-32", date},
             {CellKind::Time, "09:30", std::nullopt},
             {CellKind::Time, "23:59:59.999+02", std::nullopt},
             {CellKind::Time, "09:30 pm", std::nullopt},
             {CellKind::Time, "9:30", time},
             {CellKind::Time, "24:00", time},
             {CellKind::Time, "12:60", time},
             {CellKind::Timestamp, "2026-11-29", std::nullopt},
             {CellKind::Timestamp, "2026-11-29T09:30", std::nullopt},
             {CellKind::Timestamp, "2026-11-29 09:30:00+00", std::nullopt},
             {CellKind::Timestamp, "-infinity", std::nullopt},
             {CellKind::Timestamp, "2026-11-29 9:30", stamp},
             {CellKind::Timestamp, "2026-11-29_09:30", stamp},
             {CellKind::Timestamp, "29.11.2026", stamp},
             {CellKind::Json, "{}", std::nullopt},
             {CellKind::Json, "  [ ]  ", std::nullopt},
             {CellKind::Json, "{\"a\": [1, -2.5e3, true, null, \"x\\\"y\"]}\n", std::nullopt},
             {CellKind::Json, "1 2", "Not valid JSON: unexpected '2' at line 1, column 3"},
             {CellKind::Json, "[1, 2,]", "Not valid JSON: unexpected ']' at line 1, column 7"},
             {CellKind::Json, "{\"a\" 1}", "Not valid JSON: unexpected '1' at line 1, column 6"},
             {CellKind::Json, "{\"a\": 1,}", "Not valid JSON: unexpected '}' at line 1, column 9"},
             {CellKind::Json, "tru", "Not valid JSON: unexpected 't' at line 1, column 1"},
             {CellKind::Json, "", "Not valid JSON: unexpected the end at line 1, column 1"},
             {CellKind::Json, " \n ", "Not valid JSON: unexpected the end at line 2, column 2"},
             {CellKind::Json, "{\n  \"a\": 01.}", "Not valid JSON: unexpected '}' at line 2, column 11"},
             {CellKind::Json, "[1e+]", "Not valid JSON: unexpected ']' at line 1, column 5"},
             {CellKind::Json, "-x", "Not valid JSON: unexpected '-' at line 1, column 1"},
             {CellKind::Json, "\"a\tb\"", "Not valid JSON: unexpected '\t' at line 1, column 3"},
             {CellKind::Json, "\"open", "Not valid JSON: unexpected the end at line 1, column 6"},
             {CellKind::Json, "[\"ü\" ü]", "Not valid JSON: unexpected 'ü' at line 1, column 7"},
             {CellKind::Json, "{1: 2}", "Not valid JSON: unexpected '1' at line 1, column 2"},
         }) {
        // The second member is the NULL flag, so each text runs twice: here as a value, then as
        // NULL, where even the refused forms must pass.
        EXPECT_EQ(db::check_cell(c.kind, {c.text, false}), c.message) << c.text;
        // NULL is never refused.
        EXPECT_EQ(db::check_cell(c.kind, {c.text, true}), std::nullopt) << c.text;
    }
}

TEST(CellChecks, json_nesting_has_a_limit) {
    // Equal numbers of opening and closing brackets are valid JSON, so a refusal can come from the
    // depth alone.
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_EQ(db::check_cell(CellKind::Json, {nested(200), false}), std::nullopt);
    // The error value of 201 for 300 brackets shows that the scan gives up on the way down instead
    // of following the nest to its innermost level.
    EXPECT_EQ(db::scan_json(nested(300), 0, 0), std::unexpected(std::size_t{201}));
    // The optional holds a message when the text is refused, so true means refusal here.
    EXPECT_TRUE(db::check_cell(CellKind::Json, {nested(300), false}).has_value());
}

TEST(CellDates, parse_date_and_time_read_the_start_of_the_text) {
    // The first ten bytes are read as the date, so the time behind them does no harm; the nine
    // bytes of the next case are too few.
    EXPECT_EQ(db::parse_date("2026-11-29 09:30"), (db::CalendarDate{2026, 11, 29}));
    EXPECT_EQ(db::parse_date("2026-11-2"), std::nullopt);
    // A character that the tenth byte cuts in two is no date's end.
    EXPECT_EQ(db::parse_date("2026-11-2\xc3\xbc"), std::nullopt);
    // TimeOfDay is compared by hour and minute here, so the seconds play no part.
    EXPECT_EQ(db::parse_time_of(CellKind::Time, "07:05:01"), (db::TimeOfDay{7, 5}));
    EXPECT_EQ(db::parse_time_of(CellKind::Timestamp, "2026-11-29T23:59"), (db::TimeOfDay{23, 59}));
    // A timestamp's time is looked for behind the date and its separator. A bare date, or a date
    // with just a blank after it, gives no time rather than midnight.
    EXPECT_EQ(db::parse_time_of(CellKind::Timestamp, "2026-11-29"), std::nullopt);
    EXPECT_EQ(db::parse_time_of(CellKind::Timestamp, "2026-11-29 "), std::nullopt);
}

TEST(CellPickers, write_the_picked_date_or_time_into_the_field) {
    // A fixed current day. A time pick needs it when a timestamp field is empty: 07:05 then gives
    // "2027-01-02 07:05:00", while a field that holds a date keeps its own.
    const db::CalendarDate today{2027, 1, 2};
    struct Case {
        std::string got, want;
    };
    // A pick replaces its own part and keeps the rest. A date pick swaps the first ten characters,
    // so "T09:30:00+00" stays as typed. A time pick swaps hour and minute and keeps seconds,
    // fraction and zone, 09:30:15.5+02 becoming 23:00:15.5+02, but it writes the separator as a
    // blank even where a T stood. Absent time parts are filled with zeros, and year 26 is padded
    // to 0026 to keep the ten-character form.
    for (const Case& c : std::vector<Case>{
             {db::picked_date_text(CellKind::Timestamp, "2026-11-29T09:30:00+00", 2026, 3, 7), "2026-03-07T09:30:00+00"},
             {db::picked_date_text(CellKind::Timestamp, "", 2026, 3, 7), "2026-03-07 00:00:00"},
             {db::picked_date_text(CellKind::Date, "2026-11-29", 26, 3, 7), "0026-03-07"},
             {db::picked_time_text(CellKind::Timestamp, "2026-11-29T09:30:00+00", 7, 5, today), "2026-11-29 07:05:00+00"},
             {db::picked_time_text(CellKind::Timestamp, "", 7, 5, today), "2027-01-02 07:05:00"},
             {db::picked_time_text(CellKind::Timestamp, "2026-11-29", 7, 5, today), "2026-11-29 07:05:00"},
             {db::picked_time_text(CellKind::Time, "", 7, 5, today), "07:05:00"},
             {db::picked_time_text(CellKind::Time, "09:30:15", 7, 5, today), "07:05:15"},
             {db::picked_time_text(CellKind::Time, "09:30:15.5+02", 23, 0, today), "23:00:15.5+02"},
         })
        EXPECT_EQ(c.got, c.want);
}

TEST(CellValues, a_new_fields_first_value) {
    // A text that check_cell accepts, unlike the empty one, which is not valid JSON.
    EXPECT_EQ(db::initial_value(CellKind::Json, {}), "{}");
    // The first label is the start value; with no labels there is nothing to pick and the text
    // stays empty.
    EXPECT_EQ(db::initial_value(CellKind::Enum, {"happy", "sad"}), "happy");
    EXPECT_EQ(db::initial_value(CellKind::Enum, {}), "");
    EXPECT_EQ(db::initial_value(CellKind::Bool, {}), "false");
    // The empty text is no whole number, so check_cell refuses it as a value until something is
    // typed.
    EXPECT_EQ(db::initial_value(CellKind::Integer, {}), "");
}
