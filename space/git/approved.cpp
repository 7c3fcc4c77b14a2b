/*
 * Draws the list of approved tasks that wait to go into the project, each with a head that folds,
 * an action and its changed files. The interface is redrawn from the data on each call; what the
 * caller keeps between calls is the list of unfolded entry ids. A row reports a click as a result
 * code, which approved_list turns into a change of that list or a request added to asks. The
 * requests are only queued here, not carried out.
 */
#include "space/git/approved.h"

#include <algorithm>

#include "space/views/pagetext.h"
#include "ui/scroll.h"
#include "ui/widgets/labels.h"

namespace git {

using views::ChangeSetting;
using views::PathParts;
using views::file_row;
using views::approved_row;
using views::compact_width;
using views::group_thousands;
using views::kRowAddToProject;
using views::kRowCreatePr;
using views::kRowFilesToggled;
using views::kRowOpenPr;

namespace {

constexpr std::string_view kIconUnfolded = "\xEE\x81\xAD";  // U+E06D
constexpr std::string_view kIconFolded = "\xEE\x81\xAF";  // U+E06F
// Equals the title row's icon size of 14 plus its gap of 6, so the place line and the file list
// start below the title text.
constexpr float kIndent = 20;

quorl::Colour palette(std::uint8_t entry) { return quorl::theme_marker(entry); }

// The row head: a click on it folds or unfolds the task's files.
bool row_head(quorl::Ctx& ctx, const ApprovedEntry& entry, bool unfolded, bool narrow) {
    // The id comes from the same label that the head column carries, so the two strings must
    // change together or the response would belong to another element.
    const std::uint32_t hit = quorl::id_from_label(ctx, "approved-hit");
    const quorl::Response response = quorl::interact(ctx, hit, 0);
    quorl::Style head;
    head.label = "approved-hit";
    head.width = quorl::fill();
    head.gap = 4;
    quorl::column(ctx, head);
    // Marks the column just opened, which is the last on the parent stack. After another container
    // is opened, back() would name that one instead.
    ctx.nodes[ctx.parent_stack.back()].flags |= quorl::kClick;
    if (response.hovered) quorl::set_cursor(ctx, quorl::kCursorHand);
    quorl::tooltip_for(ctx, hit, unfolded ? "Hide the files it changed" : "Show the files it changed");

    quorl::Style title;
    title.direction = quorl::Direction::Row;
    title.align = quorl::Align::Center;
    title.width = quorl::fill();
    title.gap = 6;
    quorl::row(ctx, title);
    quorl::icon_glyph(ctx, unfolded ? kIconUnfolded : kIconFolded, 14, palette(7));
    quorl::label(ctx, entry.title, {.width = 1, .width_kind = 1, .style = quorl::kFontMedium, .size = 13,
                                    .truncate = true});
    quorl::end_container(ctx);

    // The place line has an id of its own for a second tooltip with the full branch name. The line
    // itself may cut the name short, and a narrow card leaves it out.
    const std::uint32_t place_id = quorl::id_from_label(ctx, "approved-place");
    quorl::interact(ctx, place_id, 0);
    quorl::Style place;
    place.label = "approved-place";
    place.width = quorl::fill();
    if (!narrow) place.padding_left = kIndent;
    quorl::column(ctx, place);
    quorl::label(ctx, approved_place_text(entry, narrow), {.size = 12, .colour = palette(7), .truncate = true});
    quorl::end_container(ctx);
    const bool in_folder = entry.task.ran_in_folder;
    quorl::tooltip_for(ctx, place_id,
                       in_folder ? std::string_view("It ran in the project folder: its changes are there, uncommitted")
                                 : entry.task.branch);
    quorl::end_container(ctx);
    return response.clicked;
}

void file_list(quorl::Ctx& ctx, std::span<const std::string> changes) {
    quorl::Style list;
    list.width = quorl::fill();
    list.padding_left = kIndent;
    quorl::column(ctx, list);
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // The index keeps the ids of the rows apart, as each row is built by the same code. It
        // must be popped once per turn.
        quorl::push_id(ctx, std::uint32_t(i));
        const FileStatus status = file_status(changes[i]);
        file_row(ctx, status.path, [&](quorl::Ctx& c, const PathParts& parts, bool, std::uint8_t&) {
            quorl::label(c, status.letter, {.style = quorl::kFontMono, .size = 12, .colour = palette(status.colour)});
            quorl::label(c, parts.name, {.size = 13});
            quorl::label(c, parts.folder,
                         {.width = 1, .width_kind = 1, .size = 12, .colour = palette(7), .truncate = true});
        });
        quorl::pop_id(ctx);
    }
    quorl::end_container(ctx);
}

}  // namespace

// Splits a line of status, tab and path into a letter, a palette entry and the path.
// "A\tsrc/x.cpp" gives A, 15 and src/x.cpp. A line without a tab is taken as a path alone and
// shown as modified.
FileStatus file_status(std::string_view line) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return {"M", 16, line};
    const std::string_view path = line.substr(tab + 1);
    if (tab == 0) return {"M", 16, path};
    // Only the first character decides, so a status with a score such as R100 still counts as R.
    // The shown letters differ from git's in two cases: ? for untracked is shown as U, and git's
    // own U for unmerged is shown as "!". An empty status has already returned, so front() is not
    // the tab.
    switch (line.front()) {
    case '?': return {"U", 15, path};
    case 'A': return {"A", 15, path};
    case 'C': return {"C", 18, path};
    case 'D': return {"D", 17, path};
    case 'R': return {"R", 18, path};
    case 'T': return {"T", 16, path};
    case 'U': return {"!", 17, path};
    default: return {"M", 16, path};
    }
}

// Only exactly one is singular, so zero reads "0 files".
std::string file_count_text(std::size_t n) { return n == 1 ? "1 file" : group_thousands(n) + " files"; }

std::string approved_place_text(const ApprovedEntry& entry, bool narrow) {
    std::string text = file_count_text(entry.changes.size());
    // A narrow card keeps just the count, for example "3 files"; a wide one adds the branch, as in
    // "3 files · fix-login".
    if (narrow) return text;
    return text + " · " + (entry.task.ran_in_folder ? std::string("in the folder, no branch") : std::string(entry.task.branch));
}

void approved_header(quorl::Ctx& ctx, std::size_t count) {
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.align = quorl::Align::Center;
    row.width = quorl::fill();
    row.gap = 6;
    quorl::row(ctx, row);
    quorl::label(ctx, "Waiting to go in", {.style = quorl::kFontMedium, .size = 12, .colour = palette(6)});
    quorl::label(ctx, std::to_string(count), {.size = 12, .colour = palette(7)});
    quorl::end_container(ctx);
}

void approved_list(quorl::Ctx& ctx, float card_width, std::span<const ApprovedEntry> entries,
                   const ChangeSetting& setting, std::vector<std::uint32_t>& unfolded, GitAsks& asks) {
    // Decided once from the card's width for the row heads, while the action inside each row goes
    // by that row's own measured width.
    const bool narrow = compact_width(card_width);
    quorl::ScrollAreaOptions scroll;
    scroll.id_label = "local-approved";
    scroll.width = 1;
    scroll.width_kind = 1;
    scroll.gap = 2;
    quorl::scroll_area(ctx, scroll);
    for (const ApprovedEntry& entry : entries) {
        // The entry's id, not its position, scopes the labels inside, so "approved-hit" is
        // distinct for each entry and stays with it when the list changes order.
        quorl::push_id(ctx, entry.id);
        const auto at = std::find(unfolded.begin(), unfolded.end(), entry.id);
        const bool open = at != unfolded.end();
        // A copy for this row, so that one busy entry does not make the rows after it busy too.
        ChangeSetting own = setting;
        own.busy = setting.busy || entry.busy;
        const std::uint8_t result = approved_row(ctx, [&](quorl::Ctx& c, bool, std::uint8_t& out) {
            if (row_head(c, entry, open, narrow)) out = kRowFilesToggled;
            const bool compact = compact_width(quorl::rect_of(c, quorl::id_from_label(c, "approved-row")).width);
            task_change_action(c, entry.task, own, compact, out);
        });
        switch (result) {
        case kRowFilesToggled:
            // The iterator found above is still valid, as nothing has changed the vector since. It
            // is not used again after erase. The open flag keeps its old value for the rest of
            // this pass, so the fold shows on the repaint asked for below.
            if (open) unfolded.erase(at);
            else unfolded.push_back(entry.id);
            ctx.repaint_requested = true;
            break;
        case kRowCreatePr: asks.push_back(task_ask(GitAsk::Kind::CreatePr, entry.id)); break;
        case kRowAddToProject: asks.push_back(task_ask(GitAsk::Kind::AddToProject, entry.id)); break;
        // Opening a pull request needs the address stored with the task, while the two requests
        // above carry only the entry's id.
        case kRowOpenPr: asks.push_back(open_ask(std::string(entry.task.pr))); break;
        default: break;
        }
        // Drawn after the row is closed but before pop_id, so the file rows stay within this
        // entry's ids.
        if (open) file_list(ctx, entry.changes);
        quorl::pop_id(ctx);
    }
    quorl::end_container(ctx);
}

}  // namespace git
