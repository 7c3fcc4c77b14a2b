/*
 * Turns a schema snapshot into boxes and lines, gives them positions and keeps those positions in
 * the project's layouts file. diagram_view runs the steps in order: a new db key starts a read off
 * this thread, nothing is built until that read is taken in, and a new generation causes a
 * rebuild. Links, hidden flags and snapshots refer to boxes by index, so they are replaced
 * together with them. Moves are found after drawing, by comparison with a snapshot, and are
 * written once the user pauses.
 */
#include "space/db/diagram.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/file.h"
#include "core/text.h"
#include "core/utf8.h"
#include "space/db/diagramcanvas.h"
#include "space/db/diagramlayout.h"
#include "ui/widgets/card.h"

namespace db {
namespace {

constexpr float kHeaderHeight = 73;
// The canvas file has a row height of its own with the same value. Change both together, or the
// lines end beside their columns.
constexpr float kRowHeight = 22;
// All of a box's height except its rows: 73 above the first row and 11 below the last. A box with
// 5 rows is 84 + 5 * 22 = 194 high.
constexpr float kBoxChrome = 84;
constexpr std::size_t kTypeChars = 16;
constexpr double kSaveDelay = 0.3;
// While the saved layouts are read without a wake-up, a frame this often (s).
constexpr float kFileReadPoll = 0.05f;
constexpr float kNewBoxGap = 100;

// Counts decoded characters, not bytes, so the cut does not split a multi-byte one. "character
// varying(255)" becomes "character varyin…", while a type of exactly 16 characters is returned
// whole.
std::string cut_type(std::string_view type) {
    std::size_t pos = 0;
    for (std::size_t chars = 0; pos < type.size() && chars < kTypeChars; ++chars)
        pos += core::decode_utf8(type, pos).length;
    if (pos >= type.size()) return std::string(type);
    return std::string(type.substr(0, pos)) + "…";
}

bool has_column(const TableInfo& table, std::string_view name) {
    return std::any_of(table.columns.begin(), table.columns.end(),
                       [&](const ColumnInfo& c) { return c.name == name; });
}

// For a column past the shown rows this returns the row count, which is the index of the "+N more"
// row. With 40 columns, the 35th gives 30, so its line ends at "+10 more".
std::size_t row_of(const DiagramTable& box, std::string_view column) {
    for (std::size_t i = 0; i < box.rows.size(); ++i)
        if (box.rows[i].name == column) return i;
    return box.rows.size();
}

std::uint32_t port_number(DiagramState& state, const std::string& box, std::string_view column) {
    std::string key = box;
    // The NUL keeps box "s.a" with column "bc" apart from box "s.ab" with column "c", which would
    // otherwise join into the same key.
    key += '\0';
    key += column;
    // The size is read before the insertion, so numbers start at 0. The map outlives a rebuild, so
    // a column keeps the number it was first given.
    const auto [it, added] = state.port_numbers.try_emplace(std::move(key), std::uint32_t(state.port_numbers.size()));
    return it->second;
}

Viewport stored_view(Viewport view) {
    // Written as a negated test so that a NaN zoom becomes 1 as well, not just zero and negative
    // ones.
    if (!(view.zoom > 0)) view.zoom = 1;
    return view;
}

bool same_value(float a, float b) { return !std::isnan(a) && !std::isnan(b) && a == b; }

// Keeps the view as stored_view gives it, because note_diagram_changes compares it in that form; a
// raw zoom of 0 would otherwise read as a change to 1.
void take_snapshots(DiagramState& state) {
    state.position_snapshot.clear();
    for (const DiagramTable& t : state.tables) state.position_snapshot.emplace_back(t.x, t.y);
    state.view_snapshot = stored_view(state.view);
}

std::vector<LayoutBox> layout_boxes(const std::vector<DiagramTable>& tables) {
    std::vector<LayoutBox> boxes;
    for (const DiagramTable& t : tables) boxes.push_back({t.key, kDiagramBoxWidth, t.height});
    return boxes;
}

// Points come back in the order of the boxes, and links name boxes by index, so both lists must be
// built from the same unsorted `tables`.
void place_all(std::vector<DiagramTable>& tables, const std::vector<DiagramLink>& links) {
    std::vector<LayoutLink> pairs;
    for (const DiagramLink& l : links) pairs.emplace_back(l.from, l.to);
    const std::vector<LayoutPoint> at = auto_layout(layout_boxes(tables), pairs);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        tables[i].x = at[i].x;
        tables[i].y = at[i].y;
    }
}

void place(std::vector<DiagramTable>& tables, const std::vector<DiagramLink>& links, const SavedDiagram* saved) {
    if (!saved || saved->boxes.empty()) return place_all(tables, links);
    std::vector<bool> found(tables.size(), false);
    std::size_t found_count = 0;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const auto it = saved->boxes.find(tables[i].key);
        if (it == saved->boxes.end()) continue;
        found[i] = true;
        ++found_count;
        tables[i].x = it->second.first;
        tables[i].y = it->second.second;
    }
    // When no saved box is in this schema, `left` and `bottom` below would stay infinite, so
    // everything is laid out anew instead.
    if (found_count == 0) return place_all(tables, links);
    if (found_count == tables.size()) return;

    // Only the new boxes are laid out, with the links among them, and then
    // put below the saved ones, from their leftmost x.
    std::vector<std::uint32_t> new_index(tables.size(), std::numeric_limits<std::uint32_t>::max());
    // These point into `tables`, which must not grow or shrink until the loop at the end has
    // written the positions.
    std::vector<DiagramTable*> fresh;
    std::vector<LayoutBox> boxes;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (found[i]) continue;
        // Numbers the new boxes among themselves for auto_layout. If boxes 1 and 3 of four are
        // new, they become 0 and 1, and a link from 3 to 1 is passed as 1 to 0.
        new_index[i] = std::uint32_t(fresh.size());
        fresh.push_back(&tables[i]);
        boxes.push_back({tables[i].key, kDiagramBoxWidth, tables[i].height});
    }
    std::vector<LayoutLink> pairs;
    // A link with one end at a saved box is left out, as that box has no index in the partial
    // layout.
    for (const DiagramLink& l : links)
        if (!found[l.from] && !found[l.to]) pairs.emplace_back(new_index[l.from], new_index[l.to]);
    const std::vector<LayoutPoint> at = auto_layout(boxes, pairs);
    float left = std::numeric_limits<float>::infinity(), bottom = -std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (!found[i]) continue;
        left = std::min(left, tables[i].x);
        bottom = std::max(bottom, tables[i].y + tables[i].height);
    }
    for (std::size_t k = 0; k < fresh.size(); ++k) {
        fresh[k]->x = snap_to_grid(at[k].x + left);
        // If the lowest saved box starts at y 100 and is 194 high, `bottom` is 294, and a new box
        // laid out at y 0 goes to 394 before snapping.
        fresh[k]->y = snap_to_grid(at[k].y + bottom + kNewBoxGap);
    }
}

}  // namespace

// The filter is not lowered here, so one with an ASCII capital in it matches nothing. The second
// test lets a filter such as "public.ord" match across the dot.
bool table_matches_filter(const TableInfo& table, std::string_view filter) {
    if (filter.empty()) return true;
    if (core::ascii_lower(table.name).find(filter) != std::string::npos) return true;
    if (core::ascii_lower(table.schema + "." + table.name).find(filter) != std::string::npos) return true;
    return std::any_of(table.columns.begin(), table.columns.end(), [&](const ColumnInfo& c) {
        return core::ascii_lower(c.name).find(filter) != std::string::npos;
    });
}

float column_anchor(std::size_t row, float height) {
    // In a box 194 high, row 0 gives (11 + 73) / 194, about 0.43, and row 4 gives (99 + 73) / 194,
    // about 0.89. The clamp keeps ports off the corners.
    return std::clamp(((float(row) + 0.5f) * kRowHeight + kHeaderHeight) / height, 0.02f, 0.98f);
}

// node_ids and port_numbers are kept on purpose of identity: a box key met before gets the same id
// again. Setting loaded_key here stops diagram_view from loading anew each frame.
void load_diagram(DiagramState& state, const DiagramInput& input) {
    state.saved.clear();
    state.file_notice.reset();
    // Letting go of an earlier read keeps its result from being taken in under the new key.
    state.file_read.reset();
    if (input.project) state.file_read = start_diagram_read(std::string(*input.project), input.wake);
    state.loaded_key = std::string(input.db_key);
    state.built = false;
    state.tables.clear();
    state.links.clear();
    state.hidden.clear();
    state.ports.clear();
    state.position_snapshot.clear();
    state.dirty = false;
    state.changed_at.reset();
    state.last_filter.reset();
    state.synced_selection.reset();
}

// Safe to call several times in a frame: the finished result is taken once, and later calls return
// false without touching the model.
bool diagram_file_pending(DiagramState& state) {
    if (!state.file_read) return false;
    auto result = state.file_read->take();
    if (!result) return true;
    state.file_read.reset();
    state.saved = std::move(result->saved);
    state.file_notice = std::move(result->notice);
    // Forces a rebuild, because saved positions are applied only by build_diagram.
    state.built = false;
    return false;
}

void wait_for_diagram_file(DiagramState& state) {
    if (state.file_read) state.file_read->wait();
    (void)diagram_file_pending(state);
}

// Box i is made from schema.tables[i], with none skipped. The link loop below and
// apply_diagram_filter rely on these equal indices.
void build_diagram(DiagramState& state, const SchemaSnapshot& schema) {
    std::vector<DiagramTable> tables;
    std::map<std::string, std::uint32_t> index_of;
    for (const TableInfo& info : schema.tables) {
        DiagramTable box;
        box.schema = info.schema;
        box.name = info.name;
        box.key = info.schema + "." + info.name;
        box.title = info.schema == "public" ? info.name : box.key;
        const std::size_t shown = std::min(info.columns.size(), kDiagramMaxRows);
        for (std::size_t i = 0; i < shown; ++i) {
            const ColumnInfo& column = info.columns[i];
            ColumnRow row{column.name, cut_type(column.type), column.key_position.has_value(), false};
            for (const ForeignKeyInfo& fk : info.foreign_keys)
                if (std::find(fk.columns.begin(), fk.columns.end(), column.name) != fk.columns.end())
                    row.foreign_key = true;
            box.rows.push_back(std::move(row));
        }
        box.column_count = std::uint32_t(info.columns.size());
        box.hidden_columns = info.columns.size() > kDiagramMaxRows
                                 ? std::uint32_t(info.columns.size() - kDiagramMaxRows)
                                 : 0;
        box.row_estimate = info.row_estimate;
        box.is_view = is_view(info);
        // Ids start at 1 and follow the key, not the index, so a box keeps its id when tables
        // before it come or go.
        box.id = state.node_ids.try_emplace(box.key, std::uint32_t(state.node_ids.size() + 1)).first->second;
        // The "+N more" line takes one row of its own. A table of 42 columns shows 30 and hides
        // 12, so its height is 84 + 22 * 31 = 766.
        box.height = kBoxChrome + kRowHeight * float(box.rows.size() + (box.hidden_columns > 0 ? 1 : 0));
        index_of.try_emplace(box.key, std::uint32_t(tables.size()));
        tables.push_back(std::move(box));
    }

    std::vector<DiagramLink> links;
    for (std::size_t from = 0; from < schema.tables.size(); ++from) {
        const TableInfo& info = schema.tables[from];
        for (const ForeignKeyInfo& fk : info.foreign_keys) {
            const auto target = index_of.find(fk.ref_schema + "." + fk.ref_table);
            // A foreign key to a table outside the snapshot gets no line.
            if (target == index_of.end()) continue;
            const std::uint32_t to = target->second;
            // Columns pair up by position, so a key over (a, b) that refers to (x, y) gives two
            // links, a to x and b to y.
            for (std::size_t k = 0; k < fk.columns.size(); ++k) {
                if (k >= fk.ref_columns.size()) continue;
                const std::string& local = fk.columns[k];
                const std::string& remote = fk.ref_columns[k];
                // Both columns must exist, since row_of answers a missing column the same way as
                // one hidden past the last row.
                if (!has_column(info, local) || !has_column(schema.tables[to], remote)) continue;
                DiagramLink link;
                link.from = std::uint32_t(from);
                link.to = to;
                link.number = std::int32_t(links.size()) + 1;
                link.from_port = port_number(state, tables[from].key, local);
                link.to_port = port_number(state, tables[to].key, remote);
                link.from_anchor = column_anchor(row_of(tables[from], local), tables[from].height);
                link.to_anchor = column_anchor(row_of(tables[to], remote), tables[to].height);
                links.push_back(link);
            }
        }
    }

    const SavedDiagram* saved = nullptr;
    if (state.loaded_key) {
        const auto it = state.saved.find(*state.loaded_key);
        if (it != state.saved.end()) saved = &it->second;
    }
    place(tables, links, saved);

    state.tables = std::move(tables);
    state.links = std::move(links);
    state.ports.assign(state.tables.size(), {});
    state.hidden.assign(state.tables.size(), false);
    state.last_filter.reset();
    if (saved && saved->view) {
        state.view = *saved->view;
        state.fit_pending = false;
    } else {
        // The fit needs the canvas size, so it is only requested here and done by the canvas when
        // it draws.
        state.fit_pending = true;
    }
    // Taken after placing and after the view is set, so that building the diagram does not itself
    // count as a change to save.
    take_snapshots(state);
    state.select_request = false;
    if (state.synced_selection) {
        for (std::size_t i = 0; i < state.tables.size(); ++i) {
            if (state.tables[i].schema == state.synced_selection->first &&
                state.tables[i].name == state.synced_selection->second) {
                state.select_request = true;
                state.select_index = i;
                break;
            }
        }
    }
}

std::string apply_diagram_filter(DiagramState& state, std::string_view filter, const SchemaSnapshot& schema) {
    std::string lowered = core::ascii_lower(core::trim_white_space(filter));
    // build_diagram resets last_filter, so the flags are computed again after a rebuild even when
    // the text is the same.
    if (state.last_filter && *state.last_filter == lowered) return lowered;
    state.hidden.assign(state.tables.size(), false);
    for (std::size_t i = 0; i < state.tables.size() && i < schema.tables.size(); ++i)
        state.hidden[i] = !table_matches_filter(schema.tables[i], lowered);
    state.last_filter = lowered;
    return lowered;
}

void rearrange_diagram(DiagramState& state, double now) {
    place_all(state.tables, state.links);
    state.fit_pending = true;
    state.dirty = true;
    state.changed_at = now;
}

// Each change renews the snapshot and changed_at, so a box being dragged keeps pushing the save
// back.
void note_diagram_changes(DiagramState& state, double now) {
    bool changed = false;
    for (std::size_t i = 0; i < state.position_snapshot.size() && i < state.tables.size() && !changed; ++i)
        changed = !same_value(state.tables[i].x, state.position_snapshot[i].first) ||
                  !same_value(state.tables[i].y, state.position_snapshot[i].second);
    const Viewport view = stored_view(state.view);
    if (!(same_value(view.pan_x, state.view_snapshot.pan_x) && same_value(view.pan_y, state.view_snapshot.pan_y) &&
          same_value(view.zoom, state.view_snapshot.zoom)))
        changed = true;
    if (!changed) return;
    take_snapshots(state);
    state.dirty = true;
    state.changed_at = now;
}

void store_current_layout(DiagramState& state) {
    if (!state.loaded_key) return;
    SavedDiagram entry;
    entry.view = stored_view(state.view);
    for (const DiagramTable& t : state.tables) entry.boxes[t.key] = {t.x, t.y};
    // Replaces this database's whole entry, so positions of tables no longer in the schema drop
    // out of it, while the other databases' entries stay.
    state.saved[*state.loaded_key] = std::move(entry);
}

// The result asks for another frame, since without input nothing else would bring the save about.
// A change at 10.0 still waits at 10.2 and is written in the first frame after 10.3 with no button
// held.
bool save_diagram_when_due(DiagramState& state, const DiagramInput& input, double now, bool button_held) {
    if (!state.dirty) return false;
    // Saving before the file is in would write the other databases' layouts away.
    if (diagram_file_pending(state)) return true;
    if (state.changed_at && now - *state.changed_at < kSaveDelay) return true;
    if (button_held) return true;
    // Cleared even when there is no project to write to, or the view would ask for frames without
    // end.
    state.dirty = false;
    if (state.loaded_key && input.project) {
        store_current_layout(state);
        start_diagram_write(diagram_file_path(*input.project), format_diagram_file(state.saved));
    }
    return false;
}

std::optional<TableName> diagram_view(quorl::Ctx& ctx, DiagramState& state, const DiagramInput& input) {
    if (!state.loaded_key || *state.loaded_key != input.db_key) load_diagram(state, input);
    if (diagram_file_pending(state)) {
        // Only ever shortens the delay: a negative one means that no frame was asked for, and a
        // shorter one set elsewhere is kept.
        if (!input.wake && (ctx.repaint_delay < 0 || ctx.repaint_delay > kFileReadPoll))
            ctx.repaint_delay = kFileReadPoll;
        quorl::EmptyStateOptions options;
        options.icon = "\xEE\x82\xAD";  // database
        options.description = "Reading the saved layout…";
        quorl::empty_state(ctx, "Diagram", options);
        return std::nullopt;
    }
    if (state.file_notice) quorl::text(ctx, *state.file_notice, 0, 12, quorl::theme_marker(16), true);
    if (!input.schema) {
        quorl::EmptyStateOptions options;
        options.icon = "\xEE\x82\xAD";  // database
        options.description = input.reading ? "Reading the schema…" : "No schema to show.";
        quorl::empty_state(ctx, "Diagram", options);
        return std::nullopt;
    }
    if (!state.built || state.generation != input.generation) {
        build_diagram(state, *input.schema);
        state.built = true;
        state.generation = input.generation;
    }
    if (state.tables.empty()) {
        no_tables_state(ctx);
        return std::nullopt;
    }
    const std::string filter = apply_diagram_filter(state, input.filter, *input.schema);

    bool rearrange = false;
    std::optional<TableName> open;
    diagram_toolbar(ctx, state, filter, input, rearrange, open);
    // The canvas was already drawn inside diagram_toolbar with the old positions, so one more
    // frame is needed to show and fit the new ones.
    if (rearrange) {
        rearrange_diagram(state, ctx.time);
        ctx.repaint_requested = true;
    }
    // Must follow the toolbar call, because drawing the canvas is what moves boxes and changes the
    // view.
    note_diagram_changes(state, ctx.time);
    const bool held = ctx.buttons_down[0] || ctx.buttons_down[1] || ctx.buttons_down[2];
    if (save_diagram_when_due(state, input, ctx.time, held)) ctx.repaint_requested = true;
    return open;
}

}  // namespace db
