/*
 * Builds the rows of the Git column as frames that callers fill. A row function finds its hover
 * state or width from the rectangle its node had in the previous frame, opens the node, runs the
 * caller's body between open and close, and hands back the byte the body wrote, where the row has
 * one. The decision about a task's change is kept apart from drawing: one function picks the
 * control as plain data, another turns it into a badge or a button. Nothing is stored here between
 * frames; the context holds the old rectangles.
 */
#include "space/views/gitrows.h"

#include <cmath>

#include "ui/widgets/badge.h"
#include "ui/widgets/button.h"
#include "ui/widgets/labels.h"

namespace views {

namespace {

constexpr std::string_view kGlyphOpenPr = "\xEE\x82\xB9";    // U+E0B9
constexpr std::string_view kGlyphCreatePr = "\xEE\x83\xA2";  // U+E0E2
constexpr float kCompactBelow = 240;
constexpr float kRowPadding = 8;
// This number reaches the style through theme_marker, so the hover background is a theme entry
// rather than a fixed colour.
constexpr std::uint8_t kHoverEntry = 25;
constexpr std::uint8_t kWarningTone = 3;

// The label and height that tell one kind of row from another; open_row supplies the rest of the
// style.
struct RowFrame {
    std::string_view id;
    float height = 0;
};
constexpr RowFrame kApprovedRow{"approved-row", 44};
constexpr RowFrame kFileRow{"file-row", 28};
constexpr RowFrame kIssueRow{"issue-row", 48};

// Half-open on both axes: a rectangle at x 10 with width 20 takes 10 up to but not including 30,
// so two rows that touch never both match. The width test turns away an empty rectangle.
bool inside(const quorl::Rect& r, float x, float y) {
    return r.width > 0 && x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

bool hovered_last_frame(const quorl::Ctx& ctx, std::uint32_t id) {
    return inside(quorl::rect_of(ctx, id), ctx.mouse_x, ctx.mouse_y);
}

// Opens the row node; answers whether the pointer is over it.
bool open_row(quorl::Ctx& ctx, const RowFrame& frame) {
    // Worked out before the row opens, because the background has to be in the style by then. The
    // label must be the same one the style gets below, or the lookup would read another node's
    // rectangle.
    const bool hovered = hovered_last_frame(ctx, quorl::id_from_label(ctx, frame.id));
    quorl::Style style;
    style.label = frame.id;
    style.direction = quorl::Direction::Row;
    style.align = quorl::Align::Center;
    style.width = quorl::fill();
    style.height = quorl::fixed(frame.height);
    style.padding_x = kRowPadding;
    style.gap = 8;
    style.corner_radius = 8;
    if (hovered) style.background = quorl::theme_marker(kHoverEntry);
    quorl::row(ctx, style);
    return hovered;
}

}  // namespace

// The holder gives the badge a node under a known id; the interaction and the tooltip both use
// that id, so all three must keep the same label.
void tipped_badge(quorl::Ctx& ctx, std::string_view id, std::string_view text, std::uint8_t tone,
                  std::string_view tip) {
    const std::uint32_t hit = quorl::id_from_label(ctx, id);
    quorl::interact(ctx, hit, 0);
    quorl::Style holder;
    holder.label = id;
    quorl::open_node(ctx, holder);
    quorl::BadgeOptions badge;
    badge.tone = tone;
    quorl::badge(ctx, text, badge);
    quorl::end_container(ctx);
    quorl::tooltip_for(ctx, hit, tip);
}

// The order of the tests decides. Files left uncommitted in the folder win over everything, then
// an existing pull request, and only then does the project's setting choose between a new pull
// request and adding directly.
ChangeControl change_control(const ApprovedTask& task, const ChangeSetting& setting) {
    ChangeControl c;
    // All four conditions are needed: a finished task that ran in the folder with 3 changed files
    // but has a branch falls through to the later cases.
    if (task.status == kFinishedStatus && task.ran_in_folder && task.branch.empty() && task.changed_files > 0) {
        c.kind = ChangeControl::Kind::Uncommitted;
        c.label = "Uncommitted";
        c.tooltip = "Commit these files yourself: the task left them as they are";
        return c;
    }
    if (!task.pr.empty()) {
        c.kind = ChangeControl::Kind::OpenPr;
        c.label = "Open PR";
        c.glyph = kGlyphOpenPr;
        c.tooltip = std::string(task.pr);
        c.result = kRowOpenPr;
        return c;
    }
    // Set only after the two early returns, so a project that is busy or blocked never disables
    // the link to an existing pull request.
    c.disabled = setting.busy || setting.blocked;
    c.busy = setting.busy;
    if (setting.deliver_by_pr) {
        c.kind = ChangeControl::Kind::CreatePr;
        c.label = "Create PR";
        c.glyph = kGlyphCreatePr;
        c.tooltip = setting.pr_ready ? "Push " + std::string(task.branch) + " and open its pull request into " +
                                           std::string(task.base) + " (GitHub CLI)"
                                     : "Needs a GitHub remote and the GitHub CLI (gh)";
        c.result = kRowCreatePr;
        return c;
    }
    c.kind = ChangeControl::Kind::AddToProject;
    c.label = "Add to project";
    c.tooltip = "Put its changes in your project (" + std::string(task.base) + ")";
    c.result = kRowAddToProject;
    return c;
}

// A width of 0 means no usable previous frame and counts as wide: 0 and 240 give false, 239 gives
// true.
bool compact_width(float previous_width) { return previous_width > 0 && previous_width < kCompactBelow; }

void task_change_action(quorl::Ctx& ctx, const ApprovedTask& task, const ChangeSetting& setting, bool compact,
                        std::uint8_t& result) {
    const ChangeControl control = change_control(task, setting);
    if (control.kind == ChangeControl::Kind::Uncommitted) {
        tipped_badge(ctx, "uncommitted", control.label, kWarningTone, control.tooltip);
        return;
    }
    quorl::ButtonOptions button;
    // A compact row drops the icon and keeps the label; the tooltip stays in both forms.
    if (!compact && !control.glyph.empty()) button.icon = control.glyph;
    button.tooltip = control.tooltip;
    button.disabled = control.disabled;
    button.loading = control.busy;
    button.size = quorl::kSizeSmall;
    if (quorl::label_button(ctx, control.label, button)) result = control.result;
}

std::uint8_t approved_row(quorl::Ctx& ctx, const RowBody& body) {
    // Starts at 255 because 0 already means that the files were toggled; a body that writes
    // nothing must not report that.
    std::uint8_t result = kRowNothing;
    const bool hovered = open_row(ctx, kApprovedRow);
    if (body) body(ctx, hovered, result);
    quorl::end_container(ctx);
    return result;
}

// Both parts are views into the caller's text and live only as long as it does. "src/ui/" gives
// "src" and "ui"; "/a" gives an empty folder and "a".
PathParts split_path(std::string_view path) {
    while (path.ends_with('/')) path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {{}, path};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

std::uint8_t file_row(quorl::Ctx& ctx, std::string_view path, const FileBody& body) {
    std::uint8_t result = 0;
    const bool hovered = open_row(ctx, kFileRow);
    // An empty body is skipped, since calling an empty std::function throws; the row is still
    // opened and closed, so the node stack stays balanced.
    if (body) body(ctx, split_path(path), hovered, result);
    quorl::end_container(ctx);
    return result;
}

std::uint8_t issue_row(quorl::Ctx& ctx, const RowBody& body) {
    std::uint8_t result = 0;
    const bool hovered = open_row(ctx, kIssueRow);
    if (body) body(ctx, hovered, result);
    quorl::end_container(ctx);
    return result;
}

float origin_row_width(float text_width, bool has_origin) {
    // Text 100.2 wide gives 101 + 16 + 16 + 1 = 134 with an origin and 118 without.
    return std::ceil(text_width) + 16 + (has_origin ? 16 : 0) + 1;
}

void git_origin_row(quorl::Ctx& ctx, std::string_view origin_text, bool has_origin, const OriginBody& body) {
    const std::uint32_t id = quorl::id_from_label(ctx, "git-origin");
    const bool hovered = has_origin && hovered_last_frame(ctx, id);
    // The font and size measured here must match what the body draws, or the width limit below
    // will not fit the text.
    const float width = quorl::text_width(ctx, quorl::kFontRegular, 12, origin_text, false);
    quorl::Style style;
    style.label = "git-origin";
    style.direction = quorl::Direction::Row;
    style.align = quorl::Align::Center;
    // As wide as the whole text where there is room; narrower, the body
    // cuts the text with an ellipsis.
    style.width = quorl::fill();
    style.max_width = origin_row_width(width, has_origin);
    style.height = quorl::fixed(20);
    quorl::row(ctx, style);
    if (hovered) quorl::set_cursor(ctx, quorl::kCursorHand);
    if (body) body(ctx, quorl::theme_marker(hovered ? 5 : 6), has_origin, hovered);
    quorl::end_container(ctx);
}

void git_sync_row(quorl::Ctx& ctx, const SyncBody& body) {
    // Read from the previous frame, so a change of width switches the layout one frame later, and
    // the first frame is laid out as a row.
    const bool compact = compact_width(quorl::rect_of(ctx, quorl::id_from_label(ctx, "git-sync")).width);
    quorl::Style style;
    style.label = "git-sync";
    style.direction = compact ? quorl::Direction::Column : quorl::Direction::Row;
    style.align = compact ? quorl::Align::Start : quorl::Align::Center;
    style.width = quorl::fill();
    style.gap = compact ? 2 : 6;
    quorl::open_node(ctx, style);
    if (body) body(ctx, compact);
    quorl::end_container(ctx);
}

}  // namespace views
