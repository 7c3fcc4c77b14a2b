#pragma once
// The Git card, first card of the project page's git column: a header with
// the column's drag grip, the Git and Issues tabs and the Deploy button;
// the Git tab shows the project folder's repository (its branch, whether it
// is in step with its remote; its changed files with a commit, its change
// history and its branches with a switch; the approved tasks whose changes
// wait to go in, and the footer to pull, push, fetch or publish); the
// Issues tab is drawn by the page.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "space/git/status.h"
#include "space/git/approved.h"
#include "space/git/gitasks.h"
#include "space/git/gitsections.h"
#include "space/views/gitrows.h"
#include "space/views/vaultlist.h"
#include "ui/quorl.h"

namespace git {

inline constexpr std::int32_t kGitTab = 0, kIssuesTab = 1;

// Kept by the page between frames.
struct GitCardState {
    std::int32_t tab = kGitTab;
    std::int32_t section = kChangesSection;
    std::vector<std::uint32_t> unfolded;  // approved tasks whose files show
    std::string message;                  // the commit message being written
    std::uint64_t commits_seen = 0;       // GitCardData::commits when last drawn
};

// Borrowed for one frame.
struct GitCardData {
    const StatusRead* status = nullptr;  // none while it is first read
    bool busy = false;                        // a Git job runs
    const std::string* error = nullptr;       // the last Git job's failure
    // The last status read whole, shown with the error when a later read
    // failed.
    const GitStatus* last_good = nullptr;
    const HistoryRead* history = nullptr;  // none until it was read
    std::int32_t today = 0;                // the local day, for the history's days
    // Moves with each commit made: the message written for it goes.
    std::uint64_t commits = 0;
    std::span<const ApprovedEntry> approved;
    views::ChangeSetting setting;
    const std::optional<views::VaultList>* vault = nullptr;  // for the deploy popover
    std::function<void(quorl::Ctx&)> issues_tab;
};

// Tab icons show once the card was 280 wide, or before it was measured.
bool git_tab_icons(float card_width);
// The full Deploy button from 300, or before the card was measured.
bool wide_deploy_button(float card_width);

void git_card(quorl::Ctx& ctx, const GitCardData& data, GitCardState& state, GitAsks& asks);

}  // namespace git
