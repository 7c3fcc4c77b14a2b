// The working list a chart widget draws from: its data points copied, with
// values below 0 laid out as 0.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <span>

namespace quorl {

struct ChartPoint {
    std::optional<std::string_view> label;
    float value = 0;
    float second_value = 0;
};

struct ChartEntry {
    std::optional<std::string> label; // an owned copy
    float value = 0;                   // at least 0
    float second_value = 0;            // as given
};

std::vector<ChartEntry> chart_values(std::span<const ChartPoint> points);

} // namespace quorl
