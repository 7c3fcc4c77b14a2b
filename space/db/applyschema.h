#pragma once
// Taking a schema change from designed to done: the editor's and the drop
// dialog's texts and what their buttons do to the apply state, the
// migration task handed to a coding agent, the SQL queued for the database
// helper, and the job's outcome turned into a notice or a plain sentence.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "space/db/schemacheck.h"
#include "space/db/tableedit.h"

namespace db {

// What the editor shows and refuses this frame.
struct EditorFrame {
    std::optional<std::string> refusal;
    EditProblems problems;
    std::vector<std::string> statements;
    std::string sql;  // the statements joined by a blank line
    std::string title;
    std::string subtitle;
    float width = 800;
    std::string button;  // the primary button's own text
    bool is_new = false;
};
EditorFrame editor_frame(const SchemaEditing& view, const SchemaSnapshot& snapshot);

// The primary button's text: "Hand to an agent" on the Review tab when a
// tool is known and the change goes to an agent, else the frame's own label.
std::string primary_button_text(const SchemaEditing& view, const EditorFrame& frame);
// True when a press of the designer's primary button hands the change to an
// agent: only the Review tab, where the way is chosen, offers it.
bool designer_hands_to_agent(const SchemaEditing& view);
// Why the primary button is disabled: the refusal, the first problem or
// "Nothing to change"; busy also disables it, without a reason of its own.
std::optional<std::string> primary_button_reason(const EditorFrame& frame);
// True when a press of the primary button hands the change to an agent.
bool hands_to_agent(const std::optional<std::string>& tool, ApplyHow how);

// The text fence around SQL in a task: one backquote more than the longest
// run inside, and never fewer than three.
std::string code_fence(std::string_view text);
// The task a coding agent gets; `verb` is "creates", "changes" or "drops".
std::string migration_task_text(std::string_view verb, std::string_view schema, std::string_view table,
                                std::string_view tool, std::string_view sql);
std::string migration_task_text(const TableEdit& edit, std::string_view tool, std::string_view sql);

enum class DialogChoice : std::uint8_t { nothing, apply_now, hand_to_agent };
// What a dialog body reported this frame.
struct DialogReport {
    DialogChoice choice = DialogChoice::nothing;
    std::string task_text;  // with hand_to_agent
    bool cancelled = false;
    bool open = true;
};

// Applies the editor dialog's report. True when another frame is wanted.
bool apply_editor_report(SchemaEditing& view, const EditorFrame& frame, const DialogReport& report);
// Without a schema (not connected, or not read yet) the editor closes unless
// something is under way.
void settle_without_schema(SchemaEditing& view);

// The confirmation dialog of a change that can lose data, and of a drop.
struct ConfirmTexts {
    std::string title, subtitle, message, button;
};
ConfirmTexts editor_confirm_texts(const SchemaEditing& view, const EditorFrame& frame);

enum class ConfirmChoice : std::uint8_t { nothing, confirm, cancel, back };
// Confirm queues the SQL; cancel and back return to idle, but never while it
// is queued or running. True when another frame is wanted.
bool apply_confirm_choice(ApplyState& state, ConfirmChoice choice, const std::string& sql);

// What the drop dialog shows this frame.
struct DropFrame {
    std::optional<std::string> refusal;
    std::string sql;
    std::vector<std::string> dependents;
    std::string title;
    std::string subtitle;
    bool typed_matches = false;
};
DropFrame drop_frame(const SchemaEditing& view, const SchemaSnapshot& snapshot);
std::string drop_task_text(const DropTableState& drop, std::string_view tool, std::string_view sql);
bool apply_drop_report(SchemaEditing& view, const DropFrame& frame, const DialogReport& report);

// The first queued SQL (the editor's first), now running with its job id
// still unknown; the database view sends it.
std::optional<std::string> take_queued_sql(SchemaEditing& view);
// Records the job id of the SQL just sent.
void set_running_job(SchemaEditing& view, std::uint32_t job_id);

struct SchemaJobSuccess {};
struct SchemaJobFailure {
    std::string message;
    std::optional<std::string> sqlstate;
    bool cancelled = false;
};
using SchemaJobOutcome = std::variant<SchemaJobSuccess, SchemaJobFailure>;

enum class SchemaJobOwner : std::uint8_t { none, editor, drop };
struct SchemaJobResult {
    SchemaJobOwner owner = SchemaJobOwner::none;
    std::optional<std::pair<std::string, std::string>> select;  // schema and table to select
    bool clear_selection = false;
    bool operator==(const SchemaJobResult&) const = default;
};
// Handles a finished job; a job that is neither the editor's nor the drop
// dialog's changes nothing.
SchemaJobResult apply_result(SchemaEditing& view, std::uint32_t job_id, const SchemaJobOutcome& outcome);

}  // namespace db
