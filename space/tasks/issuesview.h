#pragma once
// The Issues tab of the Git card: skeleton rows while the first read runs,
// a message with one button when it failed, else the open issues.

#include <cstdint>
#include <string>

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

// Draws the tab body for one frame; `reading` disables the reload button.
void issues_tab(quorl::Ctx& ctx, const IssuesState& state, bool reading, std::int64_t now, CardActions& actions);

}  // namespace tasks
