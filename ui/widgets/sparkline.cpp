#include "ui/widgets/sparkline.h"

namespace quorl {

std::vector<Point> sparkline_points(std::span<const float> values, std::size_t first_index, Rect rect,
                                    std::size_t count, float minimum, float maximum) {
    std::vector<Point> points;
    points.reserve(values.size());
    // Outside the documented inputs, map as a two-value series and a range
    // of 1 rather than divide by zero.
    const float steps = count >= 2 ? float(count) - 1 : 1;
    const float range = maximum > minimum ? maximum - minimum : 1;
    for (std::size_t i = 0; i < values.size(); ++i) {
        float x = rect.x + 2 + (rect.width - 4) * float(first_index + i) / steps;
        float y = rect.y + 3 + (1 - (values[i] - minimum) / range) * (rect.height - 6);
        points.push_back({x, y});
    }
    return points;
}

} // namespace quorl
