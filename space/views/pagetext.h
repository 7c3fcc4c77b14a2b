#pragma once
// Small texts the project page's cards share: counts with thousands
// separators, the short age of a list entry, a link pasted alone into a
// text, and the placeholder rows a tab shows while it reads its data.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/quorl.h"

namespace views {

// 1234567 gives "1,234,567".
std::string group_thousands(std::uint64_t n);

// "just now", "{} min ago", "{} h ago", "1 day ago", "{} days ago"; a time
// after now counts as now.
std::string time_ago(std::uint64_t now, std::uint64_t then);

// What one edit from `before` to `after` inserted, trimmed, when it is a
// single web address (longer than 8 bytes, "http://" or "https://", no
// whitespace inside); otherwise nothing.
std::optional<std::string> pasted_link(std::string_view before, std::string_view after);

// Two placeholder rows while a tab reads its data.
void loading_rows(quorl::Ctx& ctx);

}  // namespace views
