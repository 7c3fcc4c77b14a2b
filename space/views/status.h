#pragma once
// Three narrow pieces of the space view: the strip band over a sideways
// scrolling row of terminals (its scroll bar, the waiting terminal's button,
// a position text), and the status row at the foot of the space with its
// progress, its text item and the summary of the project's languages, and
// the server box beside it.

#include <cstdint>
#include <string>
#include <vector>

#include "space/views/actions.h"
#include "space/views/space_models.h"
#include "ui/ctx.h"

namespace views {

struct HitRegion;

void strip_band(quorl::Ctx& ctx, const StripModel& strip, float scale, std::vector<OverlayAction>& actions,
                std::vector<HitRegion>& hits);
// The row, and the server box beside it when the model shows one; its "Back
// to Local" asks for the Local environment.
void place_status_row(quorl::Ctx& ctx, const StatusModel& status, float scale, std::vector<OverlayAction>& actions,
                      std::vector<HitRegion>& hits);
void languages_summary(quorl::Ctx& ctx, const LanguageSummary& summary);

// ---- rules ----

// The strip's first position for a scroll bar value: rounded, within
// 0..count - 2 (0 below two terminals).
std::uint64_t strip_position(float value, std::uint64_t count);
// The waiting button's tooltip, naming the waiting pane's agent.
std::string waiting_tooltip(std::string_view agent);
// A count with commas between groups of three digits: 1,234,567.
std::string grouped(std::uint64_t n);
// "12,480 files · 1,304 folders".
std::string counts_text(std::uint64_t files, std::uint64_t folders);

struct LanguageShare {
    std::string name;
    float share = 0;  // percent
    std::uint32_t colour = 0;
    bool other = false;  // the "Other" item in theme colour 10
};
// Every language's share of the summed sizes (0 when the sum is 0).
std::vector<LanguageShare> language_shares(const std::vector<LanguageEntry>& languages);
// The bar's items: the first six and, when the rest weigh anything, "Other".
std::vector<LanguageShare> bar_items(const std::vector<LanguageShare>& shares);
// "Go 62.1% · TypeScript 30.4% · Shell 7.5%": every language.
std::string shares_tooltip(const std::vector<LanguageShare>& shares);
// A share with one decimal and "%".
std::string share_label(float share);

}  // namespace views
