// The text of one chart value, as legends, tooltips and value labels show
// it: through a printf-style pattern when the caller gives one, else in a
// compact form with k, M and B suffixes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorl {

// With a pattern: its first directive (%d, %.1f, %+.0f, %e, %g...) replaced
// by the value and %% by '%'; a pattern naming a currency ($, €, £) gets
// thousands separators in its first run of digits; a zero value drops the
// B, K, M or k after a final 0. Without one: 1.5k, 15k, 2.5M, 3.0B, 7, 7.25,
// 42.5.
std::string format_chart_value(float value, std::optional<std::string_view> pattern = std::nullopt);

} // namespace quorl
