#pragma once
// The Git card's footer and sync status: Pull, Push and Fetch when the
// project has a remote, each saying in its tooltip what it would do now;
// without one, the way to one (setting up or signing in to GitHub, or
// publishing to a new GitHub repository); and the short summary ("Up to
// date", "2 to push · 1 to pull") of the card's status line.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "space/git/status.h"
#include "space/git/gitasks.h"
#include "ui/quorl.h"

namespace git {

// A branch text of 4 characters or more beginning with "HEAD".
bool is_detached(const GitStatus& status);
// "1 commit", "{} commits".
std::string commit_count(std::uint32_t n);

struct SyncSummary {
    std::string_view icon;
    std::uint8_t colour = 0;  // a palette entry
    std::string text;
    bool operator==(const SyncSummary&) const = default;
};
SyncSummary sync_summary(const GitStatus& status);

struct SyncButton {
    std::string_view label;
    std::string_view icon;
    std::string tooltip;
    bool highlighted = false;
    bool disabled = false;
    GitPanelAction code = GitPanelAction::Pull;  // the Git panel action it raises
    bool operator==(const SyncButton&) const = default;
};
// Pull, Push and Fetch, in this order.
std::array<SyncButton, 3> sync_buttons(const GitStatus& status, bool busy);

// The footer without a remote.
struct RemoteOffer {
    enum class Kind : std::uint8_t { SetUpGithub, SignIn, Publish };
    Kind kind = Kind::Publish;
    std::string_view text;
    std::string_view button;
    std::string_view short_button;  // where the whole button text does not fit
    std::string_view icon;
    bool disabled = false;  // Publish while busy or with nothing committed
    bool operator==(const RemoteOffer&) const = default;
};
RemoteOffer remote_offer(const GitStatus& status, bool busy);

// The footer "git-footer"; labelled once it was 230 wide in the last frame.
void git_footer(quorl::Ctx& ctx, const GitStatus& status, bool busy, GitAsks& asks);
// The status line "git-sync": the remote link, "·" unless narrow, the summary.
void git_status_line(quorl::Ctx& ctx, const GitStatus& status, GitAsks& asks);

}  // namespace git
