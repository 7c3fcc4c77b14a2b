/*
 * Draws the Issues tab for one frame from a state value and reports clicks as actions appended to
 * the caller's list; it reads no issues and opens no browser itself. issues_tab picks one branch
 * by the alternative the state holds: skeleton rows, a message with a button, or a header above
 * the list. Containers nest by call order, so a row, column or scroll area opened here has to be
 * closed by end_container in the same function. The text helpers at the end use no drawing context
 * and depend only on their arguments.
 */
#include "space/tasks/issuesview.h"

#include "ui/widgets/badge.h"
#include "ui/widgets/button.h"
#include "ui/widgets/card.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/progress.h"
#include "ui/scroll.h"

namespace tasks {

namespace {

constexpr std::string_view kIconGhMissing = "\xEE\x82\xB2";    // U+E0B2
constexpr std::string_view kIconNotGithub = "\xEE\x83\xA2";    // U+E0E2
constexpr std::string_view kIconSignIn = "\xEE\x84\x8B";       // U+E10B
constexpr std::string_view kIconFailed = "\xEE\x81\xB7";       // U+E077
constexpr std::string_view kIconNoIssues = "\xEE\x88\xA6";     // U+E226
constexpr std::string_view kIconReload = "\xEE\x85\x85";       // U+E145
constexpr std::string_view kIconIssue = "\xEE\x8D\x85";        // U+E345

constexpr float kRowHeight = 48;
constexpr int kSkeletonRows = 4;

quorl::Colour palette(std::uint8_t entry) { return quorl::theme_marker(entry); }

// Shared by the four states that offer a way out. The action is handed in ready-made and joins the
// list only in the frame where the button is pressed; otherwise it is simply dropped.
void issues_message(quorl::Ctx& ctx, std::string_view icon, std::string_view title, std::string_view text,
                    std::string_view button, CardAction action, CardActions& actions) {
    quorl::EmptyStateOptions options;
    options.icon = icon;
    options.description = text;
    options.action = button;
    if (quorl::empty_state(ctx, title, options)) actions.push_back(std::move(action));
}

void issues_header(quorl::Ctx& ctx, std::size_t count, bool reading, CardActions& actions) {
    quorl::Style style;
    style.direction = quorl::Direction::Row;
    style.align = quorl::Align::Center;
    style.width = quorl::fill();
    style.gap = 8;
    quorl::row(ctx, style);
    quorl::label(ctx, "Open", {.style = quorl::kFontMedium, .size = 13});
    quorl::label(ctx, std::to_string(count), {.size = 12, .colour = palette(7)});
    quorl::fill_spacer(ctx);
    quorl::ButtonOptions reload;
    reload.tooltip = "Read the issues again";
    // While a read runs the old list can still be on screen, and the disabled button keeps a
    // second read from being asked for meanwhile.
    reload.disabled = reading;
    if (quorl::icon_button(ctx, kIconReload, reload)) actions.push_back(act::ReadIssues{});
    quorl::end_container(ctx);
}

// One issue: the whole row is its hit area. Answers whether it was clicked.
bool issue_row(quorl::Ctx& ctx, const Issue& issue, std::int64_t now) {
    // The id is worked out from the label before the row exists, because the hover answer is
    // needed to choose the row's background. The style below must carry the same label, or the
    // response would belong to another node than the one drawn.
    const std::uint32_t hit = quorl::id_from_label(ctx, "issue-hit");
    const quorl::Response response = quorl::interact(ctx, hit, 0);
    quorl::Style style;
    style.label = "issue-hit";
    style.direction = quorl::Direction::Row;
    style.align = quorl::Align::Center;
    style.width = quorl::fill();
    style.height = quorl::fixed(kRowHeight);
    style.padding_x = 8;
    style.gap = 8;
    style.corner_radius = 8;
    if (response.hovered) style.background = palette(25);
    quorl::row(ctx, style);
    // The row just opened is still on top of the parent stack here. Once the text column is opened
    // the same expression would mark that column instead, so this has to come before any child
    // container.
    ctx.nodes[ctx.parent_stack.back()].flags |= quorl::kClick;
    if (response.hovered) quorl::set_cursor(ctx, quorl::kCursorHand);
    quorl::tooltip_for(ctx, hit, "Open on GitHub");
    quorl::icon_glyph(ctx, kIconIssue, 14, palette(15));
    quorl::Style texts;
    texts.width = quorl::fill();
    texts.gap = 2;
    quorl::column(ctx, texts);
    quorl::label(ctx, issue.title, {.size = 13});
    quorl::label(ctx, issue_facts(issue, now), {.size = 12, .colour = palette(7)});
    quorl::end_container(ctx);
    // A single badge at most: further labels are not drawn, so the fixed-height row keeps room for
    // the title.
    if (!issue.labels.empty()) quorl::badge(ctx, issue.labels.front());  // the neutral tone
    quorl::end_container(ctx);
    return response.clicked;
}

void issues_list(quorl::Ctx& ctx, const std::vector<Issue>& issues, std::int64_t now, CardActions& actions) {
    quorl::ScrollAreaOptions scroll;
    scroll.id_label = "local-issues";
    scroll.width = 1;
    scroll.width_kind = 1;
    scroll.gap = 2;
    quorl::scroll_area(ctx, scroll);
    for (std::size_t i = 0; i < issues.size(); ++i) {
        // Rows share the label "issue-hit", so the index is pushed to tell their ids apart. It
        // must be popped on every pass, whether or not the row was clicked.
        quorl::push_id(ctx, static_cast<std::uint32_t>(i));
        // issue_row stands first in the condition because it also draws the row. A click on an
        // issue whose address is not a web address is dropped without a message.
        if (issue_row(ctx, issues[i], now) && opens_in_browser(issues[i].url))
            actions.push_back(act::OpenInBrowser{issues[i].url});
        quorl::pop_id(ctx);
    }
    // A list that reaches the limit may have been cut there, so the note tells the user that it is
    // not necessarily complete. A list of exactly that length gets the note too.
    if (issues.size() >= kIssueLimit)
        quorl::label(ctx, "The " + std::to_string(kIssueLimit) + " most recently changed.",
                     {.size = 12, .colour = palette(7)});
    quorl::end_container(ctx);
}

}  // namespace

std::string age_text(std::int64_t now, std::int64_t then) {
    // A time later than `now`, as two clocks that disagree can give, counts as age zero instead of
    // going negative. The divisions round down: 59 s is "just now", 150 s is "2 min ago", 10000 s
    // is "2 h ago" and 200000 s is "2 days ago".
    const std::int64_t age = now > then ? now - then : 0;
    if (age < 60) return "just now";
    if (age < 3600) return std::to_string(age / 60) + " min ago";
    if (age < 86400) return std::to_string(age / 3600) + " h ago";
    return std::to_string(age / 86400) + " days ago";
}

// The number is always written; an empty author or an update time of zero or less counts as
// unknown and is left out together with its separator.
std::string issue_facts(const Issue& issue, std::int64_t now) {
    std::string text = "#" + std::to_string(issue.number);
    if (!issue.author.empty()) text += " · " + issue.author;
    if (issue.updated > 0) text += " · " + age_text(now, issue.updated);
    return text;
}

bool opens_in_browser(std::string_view url) { return url.starts_with("https://") || url.starts_with("http://"); }

std::string not_on_github_text(const std::optional<std::string>& host, std::string_view remote) {
    // `remote` is used only when there is no host, so a caller that has a host need not care what
    // it holds.
    if (host) return "This project's remote is on " + *host + ", not on GitHub, so its issues are not read here.";
    return "This project's remote is the folder " + std::string(remote) +
           ", not on GitHub, so its issues are not read here.";
}

void remote_not_on_github(quorl::Ctx& ctx, std::string_view text) {
    quorl::Style body;
    body.width = quorl::fill();
    body.height = quorl::fill();
    quorl::column(ctx, body);
    quorl::EmptyStateOptions options;
    options.icon = kIconNotGithub;
    options.description = text;
    // No action text is set, so there is no button and the answer can be ignored.
    quorl::empty_state(ctx, "Not a GitHub repository", options);
    quorl::end_container(ctx);
}

void issues_tab(quorl::Ctx& ctx, const IssuesState& state, bool reading, std::int64_t now, CardActions& actions) {
    quorl::Style body;
    body.width = quorl::fill();
    body.height = quorl::fill();
    body.gap = 8;
    quorl::column(ctx, body);
    // A tab that was never read looks the same as one being read, so the user does not see an
    // empty list before the first answer arrives.
    if (std::holds_alternative<IssuesNotRead>(state) || std::holds_alternative<IssuesReading>(state)) {
        for (int i = 0; i < kSkeletonRows; ++i) {
            quorl::push_id(ctx, static_cast<std::uint32_t>(i));
            quorl::skeleton(ctx, 1, 1, 36);
            quorl::pop_id(ctx);
        }
    } else if (std::holds_alternative<GhMissing>(state)) {
        // A missing program and a missing sign-in lead to the same SetUpGithub action; only the
        // words differ. The other failures offer a new read.
        issues_message(ctx, kIconGhMissing, "GitHub CLI not found",
                       "Issues are read with the GitHub CLI (gh). Set it up, then try again.", "Set up GitHub",
                       act::SetUpGithub{}, actions);
    } else if (std::holds_alternative<NotGithubRepository>(state)) {
        issues_message(ctx, kIconNotGithub, "Not a GitHub repository",
                       "This folder's git remote does not point at a repository on GitHub.", "Try again",
                       act::ReadIssues{}, actions);
    } else if (std::holds_alternative<NotSignedIn>(state)) {
        issues_message(ctx, kIconSignIn, "Sign in to GitHub",
                       "Issues are read with your GitHub sign-in. Sign in, then try again.", "Sign in to GitHub",
                       act::SetUpGithub{}, actions);
    } else if (const auto* failed = std::get_if<IssuesFailed>(&state)) {
        issues_message(ctx, kIconFailed, "Issues could not be read", failed->message, "Try again", act::ReadIssues{},
                       actions);
    } else if (const auto* read = std::get_if<IssuesRead>(&state)) {
        // The header is drawn for an empty list as well, so the count of 0 and the reload button
        // stay in reach.
        issues_header(ctx, read->issues.size(), reading, actions);
        if (read->issues.empty()) {
            quorl::EmptyStateOptions options;
            options.icon = kIconNoIssues;
            options.description = "Nothing is open on GitHub.";
            quorl::empty_state(ctx, "No open issues", options);
        } else {
            issues_list(ctx, read->issues, now, actions);
        }
    }
    quorl::end_container(ctx);
}

}  // namespace tasks
