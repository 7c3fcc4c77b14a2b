#pragma once
// The approved tasks whose changes still wait to go into the project, as
// the Git card lists them under "Waiting to go in": each row shows the
// task, how many files it changed and where, unfolds to its changed files,
// and ends in the one action that brings the change in.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "space/git/gitasks.h"
#include "space/views/gitrows.h"
#include "ui/quorl.h"

namespace git {

// A changed-files line ("M\tpath", "R100\told\tnew", or a bare path) as a
// file row shows it.
struct FileStatus {
    std::string_view letter;
    std::uint8_t colour = 16;  // a palette entry
    std::string_view path;
    bool operator==(const FileStatus&) const = default;
};
FileStatus file_status(std::string_view line);

// "1 file", "{} files".
std::string file_count_text(std::size_t n);

// One approved task, borrowed for the frame.
struct ApprovedEntry {
    std::uint32_t id = 0;
    std::string_view title;
    views::ApprovedTask task;
    std::span<const std::string> changes;
    bool busy = false;  // a Git job of this task runs
};

// "3 files · task/ab-01", "3 files · in the folder, no branch", or the
// count alone on a narrow card.
std::string approved_place_text(const ApprovedEntry& entry, bool narrow);

// The header "Waiting to go in" with the count.
void approved_header(quorl::Ctx& ctx, std::size_t count);
// The list "local-approved"; `unfolded` holds the tasks whose files show.
void approved_list(quorl::Ctx& ctx, float card_width, std::span<const ApprovedEntry> entries,
                   const views::ChangeSetting& setting, std::vector<std::uint32_t>& unfolded, GitAsks& asks);

}  // namespace git
