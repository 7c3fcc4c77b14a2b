/*
 * Draws the Git card and collects what its buttons ask for. Each frame git_card takes borrowed
 * data and the state kept by the page, draws the header, and then either the page's Issues tab or
 * the Git tab. The Git tab picks a loading, no-repository, failed or full view from the status
 * read, and the full view hands over to the section functions. Nothing here runs git: presses are
 * appended to the asks, and only the card's own state is changed directly.
 */
#include "space/git/gitcard.h"

#include "space/views/deploy.h"
#include "space/git/deploycheck.h"
#include "space/git/gitsync.h"
#include "ui/widgets/button.h"
#include "ui/widgets/card.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/progress.h"

namespace git {

using views::deploy_button;

namespace {

constexpr std::string_view kIconGrip = "\xEE\x83\xAB";  // U+E0EB
constexpr std::string_view kIconGit = "\xEE\x83\xA2";  // U+E0E2
constexpr std::string_view kIconIssues = "\xEE\x8D\x85";  // U+E345
constexpr std::string_view kIconRefresh = "\xEE\x85\x85";  // U+E145
constexpr std::string_view kIconFailed = "\xEE\x81\xB7";  // U+E077
constexpr float kIconsFrom = 280;
constexpr float kWideDeployFrom = 300;
constexpr int kLoadingBars = 4;

quorl::Colour palette(std::uint8_t entry) { return quorl::theme_marker(entry); }

void card_header(quorl::Ctx& ctx, float w, const GitCardData& data, GitCardState& state) {
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.align = quorl::Align::Center;
    row.width = quorl::fill();
    row.gap = 4;
    quorl::row(ctx, row);
    // The id scope keeps the grip's id under "git", apart from other icon buttons with the same
    // glyph.
    quorl::push_label_id(ctx, "git");
    quorl::ButtonOptions grip;
    grip.tooltip = "Drag onto another column to swap their places";
    quorl::icon_button(ctx, kIconGrip, grip);
    // Must come straight after the grip button: last_interactive_id names the widget drawn last,
    // so a widget placed between them would become the drag handle.
    quorl::drag_source(ctx, ctx.last_interactive_id, "git", "Git");
    quorl::pop_id(ctx);

    static constexpr std::string_view kLabels[] = {"Git", "Issues"};
    static constexpr std::string_view kIcons[] = {kIconGit, kIconIssues};
    quorl::TabStripOptions tabs;
    if (git_tab_icons(w)) tabs.icons = kIcons;
    // A value other than kIssuesTab is treated as the Git tab. The strip works on this copy, and
    // the state is written only when the strip reports a change.
    std::int32_t tab = state.tab == kIssuesTab ? kIssuesTab : kGitTab;
    if (quorl::tab_strip(ctx, "right-tabs", kLabels, tab, tabs)) {
        state.tab = tab;
        ctx.repaint_requested = true;
    }
    // The popover's callback holds `data` by reference, and that is borrowed for one frame, so the
    // callback must not be kept beyond it.
    deploy_button(ctx, wide_deploy_button(w),
                  [&data](quorl::Ctx& c) { deploy_popover_body(c, data.status, data.vault); });
    quorl::end_container(ctx);
}

void git_header(quorl::Ctx& ctx, const GitStatus& status, bool busy, GitAsks& asks) {
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.align = quorl::Align::Center;
    row.width = quorl::fill();
    row.min_height = 30;
    row.gap = 6;
    quorl::row(ctx, row);
    quorl::icon_glyph(ctx, kIconGit, 14, palette(6));
    quorl::label(ctx, status.branch, {.width = 1, .width_kind = 1, .style = quorl::kFontMedium, .size = 13,
                                      .truncate = true});
    quorl::ButtonOptions refresh;
    refresh.tooltip = "Refresh";
    refresh.disabled = busy;
    refresh.loading = busy;
    if (quorl::icon_button(ctx, kIconRefresh, refresh)) asks.push_back(git_action_ask(kReadAgain));
    quorl::end_container(ctx);
    // Without a remote there is nothing to be in step with, so the line is left out.
    if (status.has_remote) git_status_line(ctx, status, asks);
}

void error_line(quorl::Ctx& ctx, std::string_view message) {
    quorl::Style box;
    box.width = quorl::fill();
    quorl::column(ctx, box);
    quorl::text(ctx, message, quorl::kFontRegular, 12, palette(17), true);
    quorl::end_container(ctx);
}

// Serves both a good read and a failed one with an older status to fall back on; read_failure is
// set only in the second case, where `status` is the older one.
void status_body(quorl::Ctx& ctx, const GitStatus& status, const GitCardData& data, float w,
                 GitCardState& state, GitAsks& asks, std::optional<std::string_view> read_failure) {
    git_header(ctx, status, data.busy, asks);
    // One error at most is shown. A failed read comes first, since it means the status below is
    // old; a job's error is hidden while another job runs, as it belongs to the job before.
    if (read_failure) error_line(ctx, "Git could not read this folder: " + std::string(*read_failure));
    else if (data.error && !data.busy) error_line(ctx, *data.error);
    // Drawn before the body, which reads state.section afterwards and so follows the strip's
    // choice.
    if (section_strip(ctx, state.section)) ctx.repaint_requested = true;
    quorl::Style body;
    body.label = "git-section-body";
    body.width = quorl::fill();
    body.height = quorl::fill();
    body.clip = true;
    body.gap = 4;
    quorl::open_node(ctx, body);
    if (state.section == kHistorySection) {
        history_section(ctx, data.history, data.today);
    } else if (state.section == kBranchesSection) {
        branches_section(ctx, status, data.busy, asks);
    } else {
        // The fallback for a section value that is neither history nor branches, so the body is
        // never left blank.
        changes_section(ctx, status, data.busy, state.message, asks);
        approved_header(ctx, data.approved.size());
        if (!data.approved.empty()) {
            approved_list(ctx, w, data.approved, data.setting, state.unfolded, asks);
        } else {
            quorl::EmptyStateOptions empty;
            empty.icon = kIconGit;
            empty.description =
                "Approved tasks show here until they're in your project, or committed when they ran without a branch.";
            quorl::empty_state(ctx, "Nothing waiting", empty);
        }
    }
    quorl::end_container(ctx);
    // Drawn after the clipped body is closed, so long sections cannot cut off the footer.
    git_footer(ctx, status, data.busy, asks);
}

// The tests run from least to most known: no read yet, no repository, a failed read, then a
// status. Each earlier case returns, and the last line depends on that.
void git_tab_body(quorl::Ctx& ctx, const GitCardData& data, float w, GitCardState& state, GitAsks& asks) {
    if (!data.status) {
        for (int i = 0; i < kLoadingBars; ++i) quorl::skeleton(ctx, 1, 1, 22);
        return;
    }
    if (std::holds_alternative<NotRepository>(*data.status)) {
        quorl::EmptyStateOptions empty;
        empty.icon = kIconGit;
        empty.description = "Tasks run in this folder itself, one at a time. Make it a git repository to give each "
                            "task a branch of its own.";
        empty.action = "Initialize repository";
        // The card is narrow and pads its body itself: the block's own side
        // padding would leave the button too little room for its label.
        empty.padding[1] = empty.padding[3] = 0;
        // The empty state is called first in the condition so that it is drawn while a job runs
        // too; testing busy first would make the block vanish. A press during a job is dropped.
        if (quorl::empty_state(ctx, "No repository", empty) && !data.busy)
            asks.push_back(git_action_ask(kCreateRepository));
        return;
    }
    if (const auto* failed = std::get_if<StatusFailed>(data.status)) {
        // A read that fails after a good one keeps the older status on screen with the error above
        // it, instead of replacing the whole tab.
        if (data.last_good) {
            status_body(ctx, *data.last_good, data, w, state, asks, failed->message);
            return;
        }
        quorl::EmptyStateOptions empty;
        empty.icon = kIconFailed;
        empty.description = failed->message;
        empty.action = "Try again";
        if (quorl::empty_state(ctx, "Git could not read this folder", empty))
            asks.push_back(git_action_ask(kReadAgain));
        return;
    }
    // std::get throws on another alternative, so one added to StatusRead needs its own branch
    // above.
    status_body(ctx, std::get<GitStatus>(*data.status), data, w, state, asks, std::nullopt);
}

}  // namespace

// The two limits differ, so a card 290 wide shows tab icons but not yet the full Deploy button,
// and at 300 it shows both.
bool git_tab_icons(float card_width) { return card_width <= 0 || card_width >= kIconsFrom; }
bool wide_deploy_button(float card_width) { return card_width <= 0 || card_width >= kWideDeployFrom; }

void git_card(quorl::Ctx& ctx, const GitCardData& data, GitCardState& state, GitAsks& asks) {
    // Compares counters instead of taking an event: when commits goes from 2 to 3 the message is
    // cleared once and 3 is noted, so text typed in later frames stays. It runs before drawing, so
    // the field does not show the old message again.
    if (data.commits != state.commits_seen) {
        state.commits_seen = data.commits;
        state.message.clear();
    }
    // Read before the card is opened in this frame, so this is the width from an earlier layout.
    // The label must match card.label below, or the lookup finds another node.
    const float w = quorl::rect_of(ctx, quorl::id_from_label(ctx, "local-git-card")).width;
    quorl::Style card;
    card.label = "local-git-card";
    card.width = quorl::fill();
    card.height = quorl::fill();
    card.gap = 4;
    quorl::column(ctx, card);
    card_header(ctx, w, data, state);
    if (state.tab == kIssuesTab) {
        // The page may leave this function unset, and calling an empty std::function throws.
        if (data.issues_tab) data.issues_tab(ctx);
    } else {
        git_tab_body(ctx, data, w, state, asks);
    }
    quorl::end_container(ctx);
}

}  // namespace git
