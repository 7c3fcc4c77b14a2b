#pragma once
// The Issues tab of the Git card: skeleton rows while the first read runs,
// a message with one button when it failed, else the open issues.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "space/tasks/cardactions.h"
#include "space/tasks/issues.h"
#include "ui/quorl.h"

namespace tasks {

// "just now", "12 min ago", "3 h ago", "5 days ago"; a later time is now.
std::string age_text(std::int64_t now, std::int64_t then);
// "#12 · octo · 2 h ago": the parts that are known.
std::string issue_facts(const Issue& issue, std::int64_t now);
// Only web addresses go to the browser.
bool opens_in_browser(std::string_view url);

// What the tab says of a remote that is not on GitHub: its host, or for a
// remote without one (a folder) its path.
std::string not_on_github_text(const std::optional<std::string>& host, std::string_view remote);
// The tab for such a remote: the message alone, nothing to sign in to.
void remote_not_on_github(quorl::Ctx& ctx, std::string_view text);

// Draws the tab body for one frame; `reading` disables the reload button.
void issues_tab(quorl::Ctx& ctx, const IssuesState& state, bool reading, std::int64_t now, CardActions& actions);

}  // namespace tasks
