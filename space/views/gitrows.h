#pragma once
// The rows of the project page's Git column: an approved task with the one
// action that brings its change into the project, a changed file, an issue,
// the repository's origin and its sync controls. Each row is a hoverable
// frame with a fixed id and height; what it holds is drawn by the body the
// page passes in, which writes the row's result.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/quorl.h"

namespace views {

// What an approved row reports.
enum RowResult : std::uint8_t {
    kRowFilesToggled = 0,
    kRowCreatePr = 1,
    kRowAddToProject = 2,
    kRowOpenPr = 3,
    kRowNothing = 255,
};

// A row's body: the row's hover state, and its result to write.
using RowBody = std::function<void(quorl::Ctx&, bool hovered, std::uint8_t& result)>;

// An approved task as its action reads it.
struct ApprovedTask {
    std::uint8_t status = 0;  // the task's status byte; 5 is finished
    bool ran_in_folder = false;
    std::string_view branch;
    std::string_view base;
    std::string_view pr;  // the pull request's link; empty: none
    std::size_t changed_files = 0;
};
inline constexpr std::uint8_t kFinishedStatus = 5;

struct ChangeSetting {
    bool busy = false;
    bool blocked = false;
    bool pr_ready = false;       // a GitHub remote, or the GitHub CLI ready
    bool deliver_by_pr = false;  // the project takes changes by pull request
};

// The one control at the end of an approved row.
struct ChangeControl {
    enum class Kind : std::uint8_t { Uncommitted, OpenPr, CreatePr, AddToProject };
    Kind kind = Kind::AddToProject;
    std::string label;
    std::string tooltip;
    std::string_view glyph;  // empty for the badge
    bool disabled = false;
    bool busy = false;
    std::uint8_t result = kRowNothing;  // what pressing it reports
};
ChangeControl change_control(const ApprovedTask& task, const ChangeSetting& setting);

// A badge that shows `tip` while the pointer is over it.
void tipped_badge(quorl::Ctx& ctx, std::string_view id, std::string_view text, std::uint8_t tone,
                  std::string_view tip);

// A row the previous frame gave a width above 0 and below 240 is compact.
bool compact_width(float previous_width);

// Draws the control; writes its result into `result` when it is pressed.
void task_change_action(quorl::Ctx& ctx, const ApprovedTask& task, const ChangeSetting& setting, bool compact,
                        std::uint8_t& result);

std::uint8_t approved_row(quorl::Ctx& ctx, const RowBody& body);

// A path's folder and name: trailing "/" dropped, split at the last "/".
struct PathParts {
    std::string_view folder;
    std::string_view name;
    bool operator==(const PathParts&) const = default;
};
PathParts split_path(std::string_view path);

using FileBody = std::function<void(quorl::Ctx&, const PathParts&, bool hovered, std::uint8_t& result)>;
std::uint8_t file_row(quorl::Ctx& ctx, std::string_view path, const FileBody& body);

std::uint8_t issue_row(quorl::Ctx& ctx, const RowBody& body);

// The origin line; hoverable only when there is an origin.
using OriginBody = std::function<void(quorl::Ctx&, quorl::Colour colour, bool has_origin, bool hovered)>;
float origin_row_width(float text_width, bool has_origin);
void git_origin_row(quorl::Ctx& ctx, std::string_view origin_text, bool has_origin, const OriginBody& body);

// The pull, push and fetch controls, stacked when compact.
using SyncBody = std::function<void(quorl::Ctx&, bool compact)>;
void git_sync_row(quorl::Ctx& ctx, const SyncBody& body);

}  // namespace views
