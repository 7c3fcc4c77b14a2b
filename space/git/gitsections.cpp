/*
 * Draws the three sections of the Git tab, namely the changed files with a commit row, the history
 * by day and the local branches, along with the strip that picks one. The sections take data that
 * was already read and append asks for a commit or a switch, leaving the git work to the caller.
 * Changes and history share status_row and take their letter and colour from file_status, so a
 * kind of change looks the same in both. Rows in loops are drawn inside pushed ids, which keeps
 * equal widgets apart.
 */
#include "space/git/gitsections.h"

#include <algorithm>

#include "core/utf8.h"
#include "space/views/gitrows.h"
#include "ui/scroll.h"
#include "ui/widgets/button.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/field.h"
#include "ui/widgets/labels.h"

namespace git {

using views::PathParts;
using views::file_row;

namespace {

constexpr std::string_view kIconBranch = "\xEE\x83\xA2";  // U+E0E2
// A commit message is a line or a short paragraph; git takes more, the field does not.
constexpr std::uint64_t kMessageLimit = 4096;
// The changed files listed above the commit row; the rest are counted.
constexpr std::size_t kListedChanges = 8;
constexpr float kStripHeight = 30;

quorl::Colour palette(std::uint8_t entry) { return quorl::theme_marker(entry); }

void section_heading(quorl::Ctx& ctx, std::string_view title, std::string_view count) {
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.align = quorl::Align::Center;
    row.width = quorl::fill();
    row.gap = 6;
    quorl::row(ctx, row);
    quorl::label(ctx, title, {.style = quorl::kFontMedium, .size = 12, .colour = palette(6)});
    if (!count.empty()) quorl::label(ctx, count, {.size = 12, .colour = palette(7)});
    quorl::end_container(ctx);
}

void quiet_line(quorl::Ctx& ctx, std::string_view text) {
    quorl::label(ctx, text, {.width = 1, .width_kind = 1, .size = 12, .colour = palette(7), .truncate = true});
}

// The dim text after the name is the folder, `after`, or both: folder "src" with "Fix login" gives
// "src · Fix login", and a file at the top with no `after` gives an empty label.
void status_row(quorl::Ctx& ctx, std::string_view letter, std::uint8_t colour, std::string_view path,
                std::string_view after) {
    file_row(ctx, path, [&](quorl::Ctx& c, const PathParts& parts, bool, std::uint8_t&) {
        quorl::label(c, letter, {.style = quorl::kFontMono, .size = 12, .colour = palette(colour)});
        quorl::label(c, parts.name, {.size = 13});
        const std::string rest = after.empty() ? std::string(parts.folder)
                                 : parts.folder.empty() ? std::string(after)
                                                        : std::string(parts.folder) + " · " + std::string(after);
        quorl::label(c, rest, {.width = 1, .width_kind = 1, .size = 12, .colour = palette(7), .truncate = true});
    });
}

// Empty text counts as blank too, because the search finds no other character and returns npos.
bool blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

// Folds an entry's staged and unstaged letters into the one that a row has room for.
FileStatus entry_status(const StatusEntry& entry) {
    // The staged letter wins, then the unstaged one, then 'M'. The two tests below override that
    // for untracked and unmerged files: staged 'A' with unstaged 'M' shows 'A', but staged 'A'
    // with unstaged 'U' shows 'U', so a conflict is not hidden.
    char letter = entry.staged.value_or(entry.unstaged.value_or('M'));
    if (entry.unstaged == '?') letter = '?';
    if (entry.unstaged == 'U') letter = 'U';
    // Shaped as a letter, a tab and an empty path so that file_status can choose the letter and
    // colour; the real path is filled in afterwards.
    const std::string line = std::string(1, letter) + "\t";
    FileStatus status = file_status(line);
    status.path = entry.path;
    return status;
}

// Both numbers count days. Day 100 seen on day 102 gives "2 days ago", and a day after today, as
// from a clock that runs ahead, reads "Today".
std::string day_text(std::int32_t day, std::int32_t today) {
    const std::int32_t ago = today - day;
    if (ago <= 0) return "Today";
    if (ago == 1) return "Yesterday";
    return std::to_string(ago) + " days ago";
}

bool section_strip(quorl::Ctx& ctx, std::int32_t& section) {
    static constexpr std::string_view kLabels[] = {"Changes", "History", "Branches"};
    // In a row of its own, as the card's tabs are: the strip's height follows it.
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.align = quorl::Align::Center;
    row.width = quorl::fill();
    row.min_height = kStripHeight;
    quorl::row(ctx, row);
    quorl::TabStripOptions options;
    options.plain = true;
    // Kept in a local because the row has to be closed before returning.
    const bool changed = quorl::tab_strip(ctx, "git-sections", kLabels, section, options);
    quorl::end_container(ctx);
    return changed;
}

// The heading counts all entries even when only some are listed, and the commit row comes last.
void changes_section(quorl::Ctx& ctx, const GitStatus& status, bool busy, std::string& message, GitAsks& asks) {
    section_heading(ctx, "Uncommitted", std::to_string(status.entries.size()));
    if (status.entries.empty()) quiet_line(ctx, "No uncommitted changes");
    // With 11 entries this lists 8 and the line below says "and 3 more"; with 8 or fewer that line
    // is left out.
    const std::size_t listed = std::min(status.entries.size(), kListedChanges);
    for (std::size_t i = 0; i < listed; ++i) {
        quorl::push_id(ctx, std::uint32_t(i));
        const StatusEntry& entry = status.entries[i];
        const FileStatus shown = entry_status(entry);
        status_row(ctx, shown.letter, shown.colour, entry_text(entry), {});
        quorl::pop_id(ctx);
    }
    // Nothing to commit means no commit row. The message is not touched, so a draft is there again
    // when changes appear.
    if (status.entries.empty()) return;
    if (listed < status.entries.size())
        quiet_line(ctx, "and " + std::to_string(status.entries.size() - listed) + " more");
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.align = quorl::Align::Center;
    row.width = quorl::fill();
    row.gap = 6;
    quorl::row(ctx, row);
    quorl::TextFieldOptions field;
    field.placeholder = "Commit message";
    field.max_length = kMessageLimit;
    field.size = 1;
    field.disabled = busy;
    // Comes before the button because typing may change the message: blank() below then judges the
    // text as it is now.
    const std::uint32_t typed = quorl::text_input(ctx, "git-commit-message", message, field);
    quorl::ButtonOptions commit;
    commit.disabled = busy || blank(message);
    commit.loading = busy;
    commit.size = quorl::kSizeSmall;
    commit.tooltip = "Commit every listed file with this message";
    const bool pressed = quorl::label_button(ctx, "Commit", commit);
    // Submitting from the field does not pass through the button, so the button's two conditions
    // are tested again here.
    const bool submitted = (typed & quorl::kFieldSubmitted) && !busy && !blank(message);
    // A press and a submit in one frame give a single ask. The message is copied and not cleared,
    // so it survives a commit that fails; git_card clears it once the commit count moves.
    if (pressed || submitted) asks.push_back(git_text_ask(kCommit, message));
    quorl::end_container(ctx);
}

namespace {

// Leaves the scroll area open: the caller adds its rows and must close it with end_container.
void open_list(quorl::Ctx& ctx, std::string_view id) {
    quorl::ScrollAreaOptions scroll;
    scroll.id_label = id;
    scroll.width = 1;
    scroll.width_kind = 1;
    scroll.gap = 2;
    quorl::scroll_area(ctx, scroll);
}

void history_days(quorl::Ctx& ctx, const ChangeHistory& read, std::int32_t today);

}  // namespace

// A null pointer and a failed read both end in one quiet line, with the failure's own message
// where there is one. The scroll area is opened only once there are days to show, so the early
// returns have nothing to close.
void history_section(quorl::Ctx& ctx, const HistoryRead* history, std::int32_t today) {
    const auto* read = history ? std::get_if<ChangeHistory>(history) : nullptr;
    if (!read) {
        const auto* failed = history ? std::get_if<StatusFailed>(history) : nullptr;
        section_heading(ctx, "History", {});
        quiet_line(ctx, failed ? "Git could not read the history: " + failed->message
                               : std::string("The history is read with the status"));
        return;
    }
    if (read->days.empty()) {
        section_heading(ctx, "History", {});
        quiet_line(ctx, "Nothing changed in the last 30 days");
        return;
    }
    open_list(ctx, "git-history");
    history_days(ctx, *read, today);
    quorl::end_container(ctx);
}

namespace {

void history_days(quorl::Ctx& ctx, const ChangeHistory& read, std::int32_t today) {
    for (const HistoryDay& day : read.days) {
        // The day's number is the outer id and the file's index the inner one, so the first file
        // of one day does not share an id with the first file of another.
        quorl::push_id(ctx, std::uint32_t(day.day));
        section_heading(ctx, day_text(day.day, today), std::to_string(day.files.size()));
        for (std::size_t i = 0; i < day.files.size(); ++i) {
            quorl::push_id(ctx, std::uint32_t(i));
            const HistoryFile& file = day.files[i];
            // Kinds other than Added and Deleted show as 'M'. The letter then takes the same path
            // through file_status as in entry_status.
            const char letter = file.kind == HistoryKind::Added ? 'A' : file.kind == HistoryKind::Deleted ? 'D' : 'M';
            const FileStatus shown = file_status(std::string(1, letter) + "\t");
            // Paths on disk need not be valid UTF-8, so they are made valid before they are drawn.
            // An uncommitted change shows "not committed" in place of a commit's subject.
            status_row(ctx, shown.letter, shown.colour, core::valid_utf8(file.path),
                       file.uncommitted ? std::string_view("not committed") : std::string_view(file.subject));
            quorl::pop_id(ctx);
        }
        quorl::pop_id(ctx);
    }
    // Placed after the last day, where the list breaks off.
    if (read.truncated) quiet_line(ctx, "Older changes are left out");
}

}  // namespace

void branches_section(quorl::Ctx& ctx, const GitStatus& status, bool busy, GitAsks& asks) {
    section_heading(ctx, "Local branches", std::to_string(status.branches.size()));
    // Only adds a line: the list is still opened and closed below, just with no rows in it.
    if (status.branches.empty()) quiet_line(ctx, "No branch yet: commit something first");
    open_list(ctx, "git-branches");
    for (std::size_t i = 0; i < status.branches.size(); ++i) {
        const std::string& name = status.branches[i];
        quorl::push_id(ctx, std::uint32_t(i));
        quorl::Style row;
        row.direction = quorl::Direction::Row;
        row.align = quorl::Align::Center;
        row.width = quorl::fill();
        row.min_height = 26;
        row.gap = 6;
        quorl::row(ctx, row);
        // Matched by name. The matching row gets the "current" mark and no button, so a switch to
        // the branch already in use cannot be asked for; if no name matches, all rows offer the
        // switch.
        const bool current = name == status.branch;
        quorl::icon_glyph(ctx, kIconBranch, 12, palette(current ? 6 : 7));
        quorl::label(ctx, name, {.width = 1, .width_kind = 1, .style = current ? quorl::kFontMedium : quorl::kFontRegular,
                                 .size = 13, .truncate = true});
        if (current) {
            quorl::label(ctx, "current", {.size = 12, .colour = palette(7)});
        } else {
            quorl::ButtonOptions to;
            to.disabled = busy;
            to.size = quorl::kSizeSmall;
            // Held in a local that outlives the button call, so the tooltip's text stays valid
            // even if the options only refer to it.
            const std::string tip = "Switch the folder to " + name;
            to.tooltip = tip;
            // The ask carries the branch's name and not its index, since the list may have changed
            // by the time the ask is carried out.
            if (quorl::label_button(ctx, "Switch", to)) asks.push_back(git_text_ask(kSwitchBranch, name));
        }
        quorl::end_container(ctx);
        quorl::pop_id(ctx);
    }
    // Closes the scroll area that open_list left open.
    quorl::end_container(ctx);
}

}  // namespace git
