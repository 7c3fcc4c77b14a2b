/*
 * Turns what is known of the project into three checklist rows and draws them in the deploy
 * popover. The check functions only read what the caller hands over and return a plain
 * DeployCheck, so they hold the rules and need no Ctx, while the body calls them anew on each draw
 * and passes the results straight to the row drawing. The drawing helpers close the containers
 * they open, which keeps the nesting on the Ctx balanced.
 */
#include "space/git/deploycheck.h"

#include "space/git/gitsync.h"
#include "space/views/pagetext.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/labels.h"

namespace git {

using views::VaultList;
using views::group_thousands;

namespace {

// DeployCheck holds its icon and name as string views, so these have to be constants or literals
// that outlive the check.
constexpr std::string_view kIconDeploy = "\xEE\x8A\x86";  // U+E286
constexpr std::string_view kIconCode = "\xEE\x83\xA2";  // U+E0E2
constexpr std::string_view kIconSecrets = "\xEE\x92\xA3";  // U+E4A3
constexpr std::string_view kIconServer = "\xEE\x85\x93";  // U+E153
constexpr std::string_view kIconOk = "\xEE\x88\xA6";  // U+E226
constexpr std::string_view kIconNotYet = "\xEE\x81\xB6";  // U+E076

quorl::Colour palette(std::uint8_t entry) { return quorl::theme_marker(entry); }

void deploy_header(quorl::Ctx& ctx) {
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.align = quorl::Align::Center;
    row.width = quorl::fill();
    row.gap = 8;
    quorl::row(ctx, row);
    quorl::icon_glyph(ctx, kIconDeploy, 14, palette(6));
    quorl::label(ctx, "Deploy", {.width = 1, .width_kind = 1, .style = quorl::kFontMedium, .size = 13});
    quorl::badge(ctx, "Coming later");
    quorl::end_container(ctx);
}

// The status is the one label here set to truncate, since its text varies in length; the icon at
// the end depends on check.ok alone.
void deploy_check_row(quorl::Ctx& ctx, const DeployCheck& check) {
    quorl::Style row;
    row.direction = quorl::Direction::Row;
    row.align = quorl::Align::Center;
    row.width = quorl::fill();
    row.height = quorl::fixed(30);
    row.gap = 8;
    quorl::row(ctx, row);
    quorl::icon_glyph(ctx, check.icon, 14, palette(7));
    quorl::label(ctx, check.name, {.style = quorl::kFontMedium, .size = 12});
    quorl::label(ctx, check.status, {.width = 1, .width_kind = 1, .size = 12, .colour = palette(7), .truncate = true});
    quorl::icon_glyph(ctx, check.ok ? kIconOk : kIconNotYet, 12, palette(check.ok ? 15 : 7));
    quorl::end_container(ctx);
}

}  // namespace

// Starts from the answer for no repository and replaces it only when the read holds a GitStatus,
// so a null pointer and the other read results share one path.
DeployCheck code_check(const StatusRead* status) {
    DeployCheck check{kIconCode, "Code", "Not a git repository yet", false};
    const auto* s = status ? std::get_if<GitStatus>(status) : nullptr;
    if (!s) return check;
    if (!s->has_remote) {
        check.status = "Not published yet";
        return check;
    }
    // The status is read of the remote named "origin".
    check.status = "origin · " + sync_summary(*s).text;
    // A count of 0 ahead is not enough by itself: an upstream must be set too. With an upstream
    // and 2 commits ahead the row is not ok; commits behind are not looked at here.
    check.ok = s->upstream.has_value() && s->ahead == 0;
    return check;
}

// There are two ways to have no list yet, a null pointer and an empty optional, and both keep
// "Reading…". Both must be ruled out before the list is dereferenced.
DeployCheck secrets_check(const std::optional<VaultList>* vault) {
    DeployCheck check{kIconSecrets, "Secrets", "Reading…", false};
    if (!vault || !vault->has_value()) return check;
    const std::size_t n = (*vault)->env_paths.size();
    if (n == 0) {
        check.status = "No .env files found";
        return check;
    }
    // One file reads "1 .env file to send", three read "3 .env files to send".
    check.status = (n == 1 ? std::string("1 .env file") : group_thousands(n) + " .env files") + " to send";
    check.ok = true;
    return check;
}

DeployCheck server_check() { return {kIconServer, "Server", "Not connected", false}; }

void deploy_popover_body(quorl::Ctx& ctx, const StatusRead* status, const std::optional<VaultList>* vault) {
    quorl::Style body;
    body.width = quorl::fill();
    body.padding = 12;
    body.gap = 8;
    quorl::column(ctx, body);
    deploy_header(ctx);
    quorl::Style text;
    text.width = quorl::fill();
    quorl::column(ctx, text);
    quorl::text(ctx,
                "Puts this project on your own server: staging first, then prod once you approve it. It comes with "
                "tessaloo server, in a later version.",
                quorl::kFontRegular, 12, palette(6), true);
    quorl::end_container(ctx);
    quorl::Style list;
    list.width = quorl::fill();
    list.gap = 2;
    quorl::column(ctx, list);
    deploy_check_row(ctx, code_check(status));
    deploy_check_row(ctx, secrets_check(vault));
    deploy_check_row(ctx, server_check());
    quorl::end_container(ctx);
    quorl::end_container(ctx);
}

}  // namespace git
