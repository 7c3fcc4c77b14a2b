/*
 * Converts notes between NoteText and three saved shapes: a space's terminal note, a pane's JSON
 * value and the workspace record. Where styles are read, the text is cleaned first and the styles
 * are read against the cleaned text; note_from_saved then builds the note, with a size of 0
 * standing for the default. Writing formats the runs and turns the spacing index back into its
 * factor. After a write, the two mark functions rebuild what the note would be written as now and
 * clear its dirty flag only when that equals what was written.
 */
#include "space/notes/notestore.h"

#include <charconv>
#include <cmath>
#include <string>

#include "core/canvas.h"

namespace notes {

namespace {

std::uint8_t size_of_saved(float size) {
    // The negated test also catches NaN. Both bounds are checked before rounding, so the result
    // fits the byte: 14.4 gives 14, 14.5 gives 15, and 255.2 gives 0.
    if (!(size >= 1) || size > 255) return 0;
    return std::uint8_t(std::lround(size));
}

}  // namespace

std::uint8_t spacing_of_factor(float factor) {
    // The window of 0.05 absorbs float rounding and small deviations: 1.24 still gives 1, while
    // 1.3 lies in neither window and gives 0, as does NaN.
    if (std::fabs(factor - 1.2f) < 0.05f) return 1;
    if (std::fabs(factor - 1.5f) < 0.05f) return 2;
    return 0;
}

core::SpanList read_note_styles(std::string_view text, std::string_view styles) {
    // Each entry is "start-end:flags..."; an end past the text becomes the
    // text's end before the entries are read.
    std::string clipped;
    while (!styles.empty()) {
        const std::size_t semi = styles.find(';');
        std::string_view entry = styles.substr(0, semi);
        // The last entry has no semicolon, and npos + 1 would wrap to 0 and remove nothing, so the
        // loop would never end. That entry takes all that is left instead.
        styles.remove_prefix(semi == std::string_view::npos ? styles.size() : semi + 1);
        const std::size_t dash = entry.find('-'), colon = entry.find(':');
        if (dash != std::string_view::npos && colon != std::string_view::npos && dash < colon) {
            std::string_view end_text = entry.substr(dash + 1, colon - dash - 1);
            std::uint64_t end = 0;
            auto [stop, ec] = std::from_chars(end_text.data(), end_text.data() + end_text.size(), end);
            // Only an end that is a number right up to the colon is clipped: for a text of 10
            // bytes, "4-25:" becomes "4-10:" with its flags kept. Any other entry passes
            // unchanged, for parse_styles to judge.
            if (ec == std::errc() && stop == end_text.data() + end_text.size() && end > text.size()) {
                clipped += std::string(entry.substr(0, dash + 1)) + std::to_string(text.size()) +
                           std::string(entry.substr(colon));
            } else {
                clipped += entry;
            }
        } else {
            clipped += entry;
        }
        clipped += ';';
    }
    return core::parse_styles(text, clipped);
}

std::optional<core::Json> pane_note_json(const NoteText& note) {
    if (note.text.empty()) return std::nullopt;
    // A plain note keeps the older form, which every reader knows.
    if (note.runs.empty() && note.size == default_note_size && note.spacing == 0) return core::Json::string(note.text);
    core::Json out = core::Json::object();
    out.set("text", core::Json::string(note.text));
    out.set("styles", core::Json::string(core::format_styles(note.runs)));
    out.set("size", core::layout_number(float(note.size)));
    out.set("line", core::layout_number(spacing_factor(note.spacing)));
    return out;
}

NoteText note_from_space(const core::SpaceNote& saved) {
    const std::string text = clean_note_text(saved.text);
    const float size = saved.size;
    // The range test comes before the cast, so adding 0.5 and truncating stays within 1 to 255;
    // 255 becomes 255.5 and then 255 again.
    return note_from_saved(text, read_note_styles(text, saved.styles),
                           size >= 1 && size <= 255 ? std::uint8_t(size + 0.5f) : 0, spacing_of_factor(saved.line));
}

core::SpaceNote space_note(const NoteText& note) {
    return {note.text, core::format_styles(note.runs), static_cast<float>(note.size), spacing_factor(note.spacing)};
}

NoteText pane_note_from_json(const core::Json& value) {
    // The older form carries the text alone, so the zeros choose the default size and the 1.0
    // spacing.
    if (const core::JsonText* text = value.as_string()) return note_from_saved(*text, {}, 0, 0);
    if (!value.is_object()) return {};
    const core::Json* text = value.get("text");
    if (!text || !text->as_string()) return {};
    const core::Json* styles = value.get("styles");
    const std::string_view saved_styles = styles && styles->as_string() ? std::string_view(*styles->as_string()) : "";
    const std::string clean = clean_note_text(*text->as_string());
    // A missing or unreadable size becomes 0.0 and so the default size; a missing line factor
    // becomes 1.0 and so index 0.
    return note_from_saved(clean, read_note_styles(clean, saved_styles),
                           size_of_saved(core::layout_float(value.get("size")).value_or(0.0f)),
                           spacing_of_factor(core::layout_float(value.get("line")).value_or(1.0f)));
}

std::optional<core::WorkspaceNote> workspace_note_record(const NoteText& note,
                                                         const std::optional<core::WorkspaceNote>& before) {
    if (note.text.empty()) return std::nullopt;
    core::WorkspaceNote record;
    if (before) record.extra = before->extra;
    record.text = note.text;
    record.styles = core::format_styles(note.runs);
    record.size = float(note.size);
    record.line = spacing_factor(note.spacing);
    // Values that read as the note's own stay as they were written, so that
    // an unchanged note leaves the record unchanged.
    if (before && before->text == note.text) {
        if (read_note_styles(before->text, before->styles) == note.runs) record.styles = before->styles;
        const std::uint8_t size = size_of_saved(before->size);
        // A stored 14.4 reads as 14, so a note still at 14 writes 14.4 back, while a note set to
        // 16 writes 16. Each of the three values is judged on its own.
        if ((size == 0 ? default_note_size : size) == note.size) record.size = before->size;
        if (spacing_of_factor(before->line) == note.spacing) record.line = before->line;
    }
    return record;
}

NoteText workspace_note_from_record(const std::optional<core::WorkspaceNote>& record) {
    if (!record) return {};
    const std::string clean = clean_note_text(record->text);
    return note_from_saved(clean, read_note_styles(clean, record->styles), size_of_saved(record->size),
                           spacing_of_factor(record->line));
}

void mark_workspace_note_written(NoteText& note, const std::optional<core::WorkspaceNote>& written) {
    if (!note.dirty) return;
    // Passing the written record as `before` makes values that merely read alike compare equal. If
    // the note was edited since, the two differ and it stays dirty.
    const auto record = workspace_note_record(note, written);
    // Presence is compared first, so `written` is dereferenced only when both records exist.
    const bool same = record.has_value() == written.has_value() &&
                      (!record || (record->text == written->text && record->styles == written->styles &&
                                   record->size == written->size && record->line == written->line));
    if (same) mark_note_saved(note);
}

void mark_pane_note_written(NoteText& note, const core::Json* written) {
    if (!note.dirty) return;
    const std::optional<core::Json> mine = pane_note_json(note);
    // An empty note gives no value and matches only a card without a note, which is a null
    // `written`.
    const bool same = mine ? (written && core::json_to_compact_text(*written) == core::json_to_compact_text(*mine))
                           : written == nullptr;
    if (same) mark_note_saved(note);
}

}  // namespace notes
