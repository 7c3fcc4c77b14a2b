// Small text makers the widgets share: one number through a printf-like
// format (chart axes, counters, signed deltas such as "%+.1f%%"), the "%g"
// form, the percentage of a share and the initials of a name for avatars.
// All are pure functions.
#pragma once

#include <string>
#include <string_view>

namespace quorl {

// Formats come from the program and from users' chart settings; widths and
// precisions beyond these are cut down to them, so a format can never ask
// for a huge text.
constexpr int kMaxFormatWidth = 256;
constexpr int kMaxFormatPrecision = 64;
// initials() stops collecting once it holds this many bytes.
constexpr std::size_t kMaxInitialsBytes = 8;

// The format with every conversion replaced by the value: flags " #+-0",
// width, ".precision", length letters h and l skipped; d, i, u print the
// truncated integer, g and G the general form, any other conversion fixed
// notation; "%%" is one "%"; a format ending inside a conversion prints "f".
std::string format_number(std::string_view format, double value);
// "%g" with six significant digits: "100000", "1e+06", "0.0001", "1e-05".
std::string format_general(double value);
// value as a share of total: "2.5%" below 10 when not whole, else "33%";
// "0%" when total is not above 0.
std::string percent_text(float value, float total);
// Up to two initials of an ASCII name, upper-cased ("Ada Lovelace" -> "AL");
// initials outside ASCII are collected until an ASCII one follows or the
// text reaches kMaxInitialsBytes bytes.
std::string initials(std::string_view name);

} // namespace quorl
