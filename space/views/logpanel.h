#pragma once
// The Log & Stats panel of a space: a header that folds it and counts the
// space's terminals by activity, and the session log below it.

#include <string>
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

}  // namespace views
