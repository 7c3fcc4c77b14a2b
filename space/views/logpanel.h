#pragma once
// The Log & Stats panel of a space: a header that folds it and counts the
// space's terminals by activity, and the session log below it; and the
// sample alert banner the project page's sample cards show.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "space/views/actions.h"
#include "space/views/space_models.h"
#include "ui/ctx.h"

namespace views {

struct HitRegion;

inline constexpr float log_header_height = 38;

void place_log_panel(quorl::Ctx& ctx, const LogPanelModel& model, float scale, std::vector<OverlayAction>& actions,
                     std::vector<HitRegion>& hits);

// "3 working  ·  1 waiting  ·  2 idle".
std::string activity_counts(std::uint64_t working, std::uint64_t waiting, std::uint64_t idle);
// Each space keeps its own log view state under this id.
std::string session_log_id(std::uint64_t space);

struct SampleAlertBanner {
    bool framed = false;
    std::int32_t width = 0;  // window pixels
    float scale = 1;
    bool* shown = nullptr;   // the caller's; "Mark handled" clears it for good
};
inline constexpr std::string_view sample_alert_text =
    "Sample alert: api stopped on Local at 14:02 (exit code 1). Its log is in the App Manager.";
// True in the frame "Mark handled" was clicked; nothing is drawn once the
// shown flag is clear.
bool sample_alert_banner(quorl::Ctx& ctx, const quorl::Style& placed, const SampleAlertBanner& in);

}  // namespace views
