#pragma once
// The database page's SQL tab: the toolbar (Run or Cancel, Allow writes,
// History), the SQL box over the results in a split, the "Run this SQL?"
// and "SQL history" sheets. The run itself is sqlrun's: the tab presses its
// buttons, sends the queued run before the frame's answers are taken, and
// takes its answer from the page's replies on a later frame.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/db/history.h"
#include "space/db/sqlrun.h"
#include "ui/quorl.h"

namespace db {

struct TabFrame;

inline constexpr std::size_t max_sql_characters = 200000;
inline constexpr std::size_t history_title_characters = 70;
inline constexpr float confirm_sheet_width = 600;  // "Run this SQL?", centred
inline constexpr float confirm_statement_height = 260;  // its statement scrolls past this
inline constexpr float history_sheet_width = 520;  // "SQL history", at the right edge

struct SqlTabState {
    SqlEditor editor;
    float split = 0.3f;  // the box's share of the height
    std::string history_search;
    // Answered runs of this frame, for the project's history; taken by the
    // page's owner.
    std::vector<HistoryEntry> finished;
};

// What the results area says of an error result.
struct ErrorView {
    bool read_only_refusal = false;  // the warning "This query changes data"
    std::string title;
    std::string detail;
    std::string note;  // under the warning: the message and its SQLSTATE
};
ErrorView sql_error_view(const SqlResult& result, bool refuses_writes);

// The line under a result that ran with writes off: what held it, and the
// tooltip that says what that means for what the query read.
struct ReadOnlyLine {
    std::string text;
    std::string tooltip;
};
std::optional<ReadOnlyLine> read_only_line(std::uint8_t read_only);

// Run is offered only for SQL that is more than blanks.
bool can_run(std::string_view sql);
// The history line's title: the first line that is not blank, trimmed, cut
// to 70 characters and "…".
std::string history_title(std::string_view sql);
// The entries whose SQL holds the search text, either case; all for an
// empty search. Positions into `entries`, in order.
std::vector<std::size_t> history_matches(const std::vector<HistoryEntry>& entries, std::string_view search);
// "Running… 3 s" or "Cancelling…".
std::string running_text(const RunningRun& run, bool stop_sent, std::chrono::steady_clock::time_point now);

// The tab's frame; `history` is the project's, absent when none is kept.
// Applies the answers to the tab's runs that arrived with the last frame's
// replies: each frame, whichever tab shows, so that an answer that comes
// while another tab is open is not lost.
void take_sql_answers(TabFrame& frame, SqlTabState& state);
void sql_tab(quorl::Ctx& ctx, TabFrame& frame, SqlTabState& state, const SqlHistory* history);

}  // namespace db
