/*
 * Turns a GitStatus into the card's sync controls. sync_summary, sync_buttons and remote_offer
 * work from the status and the busy flag alone and return plain comparable values, which
 * git_footer and git_status_line draw through quorl. A press runs nothing here: it appends an ask
 * to the caller's GitAsks. The footer has two exclusive forms, chosen by has_remote: the three
 * sync buttons, or one offer that leads to a remote. Widths are looked up by label, so the label
 * set on a container and the one looked up must stay the same.
 */
#include "space/git/gitsync.h"

#include "space/views/gitrows.h"
#include "space/views/pagetext.h"
#include "ui/widgets/actions.h"
#include "ui/widgets/button.h"
#include "ui/widgets/labels.h"

namespace git {

using views::git_origin_row;
using views::git_sync_row;
using views::group_thousands;

namespace {

constexpr std::string_view kIconDetached = "\xEE\x81\xB7";  // U+E077
constexpr std::string_view kIconNoUpstream = "\xEE\x8D\x85";  // U+E345
constexpr std::string_view kIconPull = "\xEE\x81\x82";  // U+E042
constexpr std::string_view kIconPush = "\xEE\x81\x8A";  // U+E04A
constexpr std::string_view kIconFetch = "\xEE\x82\x88";  // U+E088
constexpr std::string_view kIconUpToDate = "\xEE\x88\xA6";  // U+E226
constexpr std::string_view kIconSetUp = "\xEE\x82\xB2";  // U+E0B2
constexpr std::string_view kIconSignIn = "\xEE\x84\x8D";  // U+E10D
constexpr std::string_view kIconPublish = "\xEE\x86\x9E";  // U+E19E
constexpr std::string_view kIconPublic = "\xEE\x83\xA8";  // U+E0E8
constexpr std::string_view kIconOpen = "\xEE\x82\xB9";  // U+E0B9

// Footer width from which Pull, Push and Fetch show their text: at 230 they do, at 229 they are
// icons alone and the tooltip has to explain them.
constexpr float kLabelledFrom = 230;
// The column width from which the sign-in offer's button shows its whole text.
constexpr float kWholeOfferFrom = 200;

quorl::Colour palette(std::uint8_t entry) { return quorl::theme_marker(entry); }

bool nothing_committed(const GitStatus& s) { return !s.head.has_value(); }

void muted_text(quorl::Ctx& ctx, std::string_view text) {
    quorl::Style box;
    box.width = quorl::fill();
    quorl::column(ctx, box);
    quorl::text(ctx, text, quorl::kFontRegular, 12, palette(7), true);
    quorl::end_container(ctx);
}

// Serves both the SetUpGithub and the SignIn offer: they differ in text and icon, while the button
// raises the same set-up ask for either.
void github_setup_offer(quorl::Ctx& ctx, const RemoteOffer& offer, GitAsks& asks) {
    quorl::Style column;
    column.label = "git-offer";
    column.width = quorl::fill();
    column.gap = 6;
    quorl::column(ctx, column);
    muted_text(ctx, offer.text);
    quorl::ButtonOptions button;
    button.tooltip = "Opens a terminal: installs the GitHub CLI if needed, then signs in with a code in your browser";
    // A narrow card (a 1280 px window) gives the short text, never a cut one.
    const bool whole = quorl::rect_of(ctx, quorl::id_from_label(ctx, "git-offer")).width >= kWholeOfferFrom;
    if (quorl::button(ctx, whole ? offer.button : offer.short_button, offer.icon, button))
        asks.push_back(set_up_github_ask());
    quorl::end_container(ctx);
}

// The button itself asks for a private repository, the menu's one item for a public one.
// split_button's result is read as 0 for the button and 1 for the first item. A further item needs
// an entry at the same place in kItems and kItemIcons, and a branch of its own below.
void publish_offer(quorl::Ctx& ctx, const RemoteOffer& offer, GitAsks& asks) {
    quorl::Style column;
    column.width = quorl::fill();
    column.gap = 6;
    quorl::column(ctx, column);
    muted_text(ctx, offer.text);
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.width = quorl::fill();
    quorl::row(ctx, row);
    static constexpr std::string_view kItems[] = {"Publish as public"};
    static constexpr std::string_view kItemIcons[] = {kIconPublic};
    quorl::SplitButtonOptions split;
    split.icon = kIconPublish;
    split.item_icons = kItemIcons;
    split.disabled = offer.disabled;
    const std::int32_t chosen = quorl::split_button(ctx, offer.button, kItems, split);
    if (chosen == 0) asks.push_back(git_action_ask(kPublishPrivate));
    if (chosen == 1) asks.push_back(git_action_ask(kPublishPublic));
    quorl::end_container(ctx);
    quorl::end_container(ctx);
}

}  // namespace

bool is_detached(const GitStatus& status) {
    // git names no branch "HEAD"; "HEADS" or "HEAD-fix" are branches.
    return status.branch == kDetachedBranch || status.branch == "HEAD";
}

std::string commit_count(std::uint32_t n) { return n == 1 ? "1 commit" : group_thousands(n) + " commits"; }

// The first case that fits wins, so ahead and behind are looked at only once there is a branch
// with an upstream. With ahead 2 and behind 1 the text is "2 to push · 1 to pull" and the icon is
// Pull's, since behind decides it; with ahead 0 and behind 3 the text is "3 to pull", without the
// separator.
SyncSummary sync_summary(const GitStatus& s) {
    if (is_detached(s)) return {kIconDetached, 7, "No branch checked out"};
    if (!s.upstream) return {kIconNoUpstream, 7, "Not pushed yet"};
    if (s.ahead > 0 || s.behind > 0) {
        std::string text;
        if (s.ahead > 0) text = group_thousands(s.ahead) + " to push";
        if (s.behind > 0) text += (text.empty() ? "" : " · ") + group_thousands(s.behind) + " to pull";
        return {s.behind > 0 ? kIconPull : kIconPush, 6, std::move(text)};
    }
    return {kIconUpToDate, 15, "Up to date"};
}

// Tooltip, highlight and disabled state are worked out separately. At most one button is
// highlighted, since Pull needs behind above 0 and Push needs it to be 0: ahead 2 and behind 1
// highlights Pull and leaves Push plain but enabled, ahead 2 and behind 0 highlights Push.
std::array<SyncButton, 3> sync_buttons(const GitStatus& s, bool busy) {
    const bool empty = nothing_committed(s), detached = is_detached(s), upstream = s.upstream.has_value();
    SyncButton pull{"Pull", kIconPull, {}, false, false, kPull};
    if (!upstream) pull.tooltip = "Pull: this branch has no upstream yet";
    else if (s.behind == 0) pull.tooltip = "Nothing to pull";
    else pull.tooltip = "Pull the " + commit_count(s.behind) + " the remote has";
    pull.highlighted = !empty && !detached && upstream && s.behind > 0;
    // Having nothing to pull does not disable the button: the tooltip says so, and a press still
    // raises the ask.
    pull.disabled = busy || !upstream;

    SyncButton push{"Push", kIconPush, {}, false, false, kPush};
    if (empty) push.tooltip = "Push: nothing committed yet";
    else if (detached) push.tooltip = "Push: no branch is checked out";
    else if (!upstream) push.tooltip = "Push " + s.branch + " and track it on the remote";
    else if (s.ahead == 0) push.tooltip = "Nothing to push";
    else push.tooltip = "Push your " + commit_count(s.ahead);
    push.highlighted = !empty && !detached && upstream && s.behind == 0 && s.ahead > 0;
    // A missing upstream does not disable Push, because the first push is what sets up the
    // tracking, as the tooltip says.
    push.disabled = empty || detached || busy;

    SyncButton fetch{"Fetch", kIconFetch, "Fetch: read the remote without changing the files", false, busy, kFetch};
    return {pull, push, fetch};
}

// busy and a missing first commit matter to Publish alone: the two GitHub set-up offers stay
// enabled while a job runs. The views point at string literals and constants, so they stay valid
// after the return; text composed at run time would dangle here.
RemoteOffer remote_offer(const GitStatus& s, bool busy) {
    switch (s.github) {
    case GithubState::CliMissing:
        return {RemoteOffer::Kind::SetUpGithub,
                "No remote yet. To publish it to GitHub, tessaloo needs the GitHub CLI (gh) and your sign-in.",
                "Set up GitHub", "Set up", kIconSetUp, false};
    case GithubState::SignedOut:
        return {RemoteOffer::Kind::SignIn, "No remote yet. Sign in to GitHub to publish it there.",
                "Sign in to GitHub", "Sign in", kIconSignIn, false};
    case GithubState::SignedIn: break;
    }
    const bool empty = nothing_committed(s);
    return {RemoteOffer::Kind::Publish,
            empty ? "No remote yet. Commit something, then publish it to GitHub to push, pull and open pull requests."
                  : "No remote yet. Publish makes a private GitHub repository for it (public from the arrow), to "
                    "push, pull and open pull requests.",
            "Publish to GitHub", "Publish", kIconPublish, busy || empty};
}

void git_footer(quorl::Ctx& ctx, const GitStatus& status, bool busy, GitAsks& asks) {
    if (!status.has_remote) {
        const RemoteOffer offer = remote_offer(status, busy);
        if (offer.kind == RemoteOffer::Kind::Publish) publish_offer(ctx, offer, asks);
        else github_setup_offer(ctx, offer, asks);
        return;
    }
    // Read before this frame's row is laid out, so a change of width reaches the labels one frame
    // late.
    const bool labelled = quorl::rect_of(ctx, quorl::id_from_label(ctx, "git-footer")).width >= kLabelledFrom;
    quorl::Style row;
    row.label = "git-footer";
    row.direction = quorl::Direction::Row;
    row.align = quorl::Align::Center;
    row.width = quorl::fill();
    row.gap = 6;
    quorl::row(ctx, row);
    for (const SyncButton& b : sync_buttons(status, busy)) {
        quorl::ButtonOptions options;
        options.tooltip = b.tooltip;
        options.disabled = b.disabled;
        // highlighted says what the status calls for, even during a job: with behind 3 while busy,
        // Pull is both highlighted and disabled, and is drawn with the outline.
        options.variant = b.highlighted && !b.disabled ? quorl::kButtonPrimary : quorl::kButtonOutline;
        const bool pressed = labelled ? quorl::button(ctx, b.label, b.icon, options) : quorl::icon_button(ctx, b.icon, options);
        if (pressed) asks.push_back(git_action_ask(b.code));
    }
    quorl::end_container(ctx);
}

void git_status_line(quorl::Ctx& ctx, const GitStatus& status, GitAsks& asks) {
    const SyncSummary summary = sync_summary(status);
    git_sync_row(ctx, [&](quorl::Ctx& c, bool narrow) {
        if (status.remote) {
            // An absent and an empty web address are treated alike: git_origin_row gets false for
            // both.
            const std::string_view address = status.remote_web ? std::string_view(*status.remote_web) : "";
            git_origin_row(c, *status.remote, !address.empty(),
                           [&](quorl::Ctx& b, quorl::Colour colour, bool has_origin, bool hovered) {
                               // The id comes from the same label the row below gets; if the two
                               // differed, the hit test would no longer belong to the drawn row.
                               const std::uint32_t hit = quorl::id_from_label(b, "git-origin-hit");
                               const quorl::Response response =
                                   has_origin ? quorl::interact(b, hit, 0) : quorl::Response{};
                               quorl::Style link;
                               link.label = "git-origin-hit";
                               link.width = quorl::fill();
                               link.direction = quorl::Direction::Row;
                               link.align = quorl::Align::Center;
                               link.gap = 4;
                               quorl::row(b, link);
                               // Without an origin the row keeps its icon and the remote's name,
                               // but takes no clicks and has no tooltip or open icon.
                               if (has_origin) {
                                   // back() is the link row only while that is the innermost open
                                   // container, so this has to follow quorl::row and come before
                                   // another container is opened.
                                   b.nodes[b.parent_stack.back()].flags |= quorl::kClick;
                                   if (response.hovered) quorl::set_cursor(b, quorl::kCursorHand);
                                   quorl::tooltip_for(b, hit, "Open " + std::string(address) + " in the browser");
                                   if (response.clicked)
                                       asks.push_back(open_ask(std::string(address)));
                               }
                               quorl::icon_glyph(b, kIconFetch, 12, palette(7));
                               // Cut, it ends in an ellipsis and shows whole on hover.
                               quorl::label(b, *status.remote, {.width = 1, .width_kind = 1, .size = 12,
                                                                .colour = colour, .truncate = true});
                               if (has_origin) quorl::icon_glyph(b, kIconOpen, 12, palette(hovered ? 5 : 7));
                               quorl::end_container(b);
                           });
            if (!narrow) quorl::label(c, "·", {.size = 12, .colour = palette(7)});
        }
        quorl::Style row;
        row.direction = quorl::Direction::Row;
        row.align = quorl::Align::Center;
        row.gap = 4;
        quorl::row(c, row);
        quorl::icon_glyph(c, summary.icon, 12, palette(summary.colour));
        quorl::label(c, summary.text, {.size = 12, .colour = palette(6)});
        quorl::end_container(c);
    });
}

}  // namespace git
