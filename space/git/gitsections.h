#pragma once
// The Git tab's three sections under its header: Changes (the folder's
// changed files with their status letters, a message field and Commit),
// History (the change history, day by day, each committed file with its
// commit's message) and Branches (the local branches, each but the
// checked-out one with Switch).

#include <cstdint>
#include <string>
#include <string_view>

#include "space/git/approved.h"
#include "space/git/gitasks.h"
#include "space/git/history.h"
#include "space/git/status.h"
#include "ui/quorl.h"

namespace git {

inline constexpr std::int32_t kChangesSection = 0, kHistorySection = 1, kBranchesSection = 2;

// The letter and colour a changed file's row shows: the staged letter
// before the unstaged one, "U" for an untracked file and "!" for a
// conflict, as the approved tasks' files show them.
FileStatus entry_status(const StatusEntry& entry);

// "Today", "Yesterday", "3 days ago": `day` seen from `today` (local days).
std::string day_text(std::int32_t day, std::int32_t today);

// The section strip; true when the section changed.
bool section_strip(quorl::Ctx& ctx, std::int32_t& section);

// The changed files and the commit row. `message` is the field's text,
// kept by the card; Commit asks for a commit of every listed file.
void changes_section(quorl::Ctx& ctx, const GitStatus& status, bool busy, std::string& message, GitAsks& asks);
// `history` is none before the first read.
void history_section(quorl::Ctx& ctx, const HistoryRead* history, std::int32_t today);
void branches_section(quorl::Ctx& ctx, const GitStatus& status, bool busy, GitAsks& asks);

}  // namespace git
