#pragma once
// Puts the Git card into the project page's "control" slot: builds what it
// draws from the open project's Git side and the task store (the approved
// tasks whose changes still wait to go in), and turns what it asks for
// into the page's and the cards' actions.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "space/git/status.h"
#include "space/tasks/cardhost.h"
#include "space/tasks/page.h"
#include "space/git/gitcard.h"

namespace tasks {

// What the App keeps of the open project's Git side, borrowed for a frame.
struct GitFeed {
    const git::StatusRead* status = nullptr;  // none until it was read
    bool busy = false;                        // a Git job runs
    const std::string* error = nullptr;       // the last Git job's failure
    const git::HistoryRead* history = nullptr;  // none until it was read
    std::uint64_t commits = 0;                  // commits the Git jobs made
    std::int64_t utc_offset = 0;                // seconds east of UTC, for the history's days
};

// A number that changes whenever what the card shows of the feed does:
// each changed file and its letters, the branches and the history too.
std::uint64_t git_feed_revision(const GitFeed& feed);

// Kept between frames.
struct GitCardModel {
    git::GitCardState view;
    std::optional<git::GitStatus> last_good;  // of `last_good_project`
    std::string last_good_project;
    std::string read_asked;  // the project whose status the card asked for
};

// The approved tasks with changes to show, in store order; they borrow
// the store.
std::vector<git::ApprovedEntry> approved_entries(const Work& work, const git::StatusRead* status);

// Whether the Issues tab has no GitHub to ask: the status names a remote
// whose host is not GitHub's, or a folder.
bool remote_off_github(const git::GitStatus& status);

// What the card asks for as the page's actions; a GitHub set-up goes to
// the cards' own list.
void route_git_asks(git::GitAsks asks, CardModel& cards, PageActions& actions);

// The slot borrows everything it is given until the frame ends.
void fill_git_card(PageCards& slots, Work& work, GitCardModel& model, CardModel& cards, const GitFeed& feed,
                   const std::optional<views::VaultList>* vault, std::int64_t now);

}  // namespace tasks
