#include "ui/widgets/chartvalues.h"

#include <algorithm>

namespace quorl {

std::vector<ChartEntry> chart_values(std::span<const ChartPoint> points) {
    std::vector<ChartEntry> entries;
    entries.reserve(points.size());
    for (const ChartPoint& p : points) {
        ChartEntry e;
        if (p.label) e.label = std::string(*p.label);
        // NaN is not a length either: it lays out as 0 too.
        e.value = p.value > 0 ? p.value : 0.0f;
        e.second_value = p.second_value;
        entries.push_back(std::move(e));
    }
    return entries;
}

} // namespace quorl
