// The log viewer: a LogBuffer (ui/logbuf.h) as a scrolling list of rows with
// time, level and text; a toolbar of level chips with counts, a filter
// field, Follow, Copy and Clear; pointer and keyboard selection. Only the
// rows in view get layout nodes, so a full buffer costs a few dozen nodes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/widgets/logbuf.h"
#include "ui/quorl.h"

namespace quorl {

constexpr std::uint32_t kLogBodyKey = 0x11575;
constexpr std::uint32_t kLogScrollKey = 0x5C2011;
constexpr std::uint32_t kLogStateKey = 0x106B;
constexpr std::size_t kLogRowTextBytes = 1024;
constexpr double kLogCopiedSeconds = 1.2;
constexpr float kLogNarrowWidth = 460;

struct LogViewOptions {
    std::optional<float> padding_y, padding_x;
    float width = 0;
    std::uint8_t width_kind = 0; // 0: fill; else a SizeKind + 1
    float height = 0;            // < 0 fill, > 0 fixed, 0: 320
    float font_size = 0;         // 0 or less: 12
    bool show_time = false;
    bool compact = false;    // no toolbar
    bool clip_lines = false; // cut rows at the width instead of scrolling sideways
    std::uint8_t density = 255;
};

struct LogViewState {
    std::string filter;
    std::string applied_filter;
    std::vector<std::uint64_t> filtered; // absolute line numbers, ascending
    std::uint64_t buffer_identity = 0;
    std::uint64_t scanned = 0;
    std::uint64_t anchor = 0, caret = 0;
    double copy_time = 0;
    std::uint32_t level_mask = 0;
    float widest = 0;
    float hover = 0;
    bool initialised = false, follow = false, dragging = false;
    std::array<bool, kLogLevels> level_on{};
    bool selection_shown = false, caret_set = false;
};

struct LogRowStyle {
    std::string filter;
    float font_px = 12;
    float time_x = 0, level_x = 0, text_x = 0, right_padding = 0;
    std::array<Colour, kLogLevels> text_colour{}, level_colour{}, tint{};
    Colour time_colour = 0, hover_colour = 0, selection_colour = 0, match_colour = 0, caret_colour = 0;
    bool show_time = false, clip_lines = false;
};

struct LogRowPaint {
    std::string text; // at most kLogRowTextBytes
    std::string time_text;
    LogLevel level = LogLevel::info;
    std::int32_t cut = 0; // bytes left out of text
    float hover = 0;
    bool selected = false, caret = false;
    std::shared_ptr<const LogRowStyle> style;
};

// "hh:mm:ss.mmm" of seconds since midnight (wrapping at 24 hours).
std::string log_time_text(double seconds);
// Byte containment with A-Z folded to a-z on both sides.
bool contains_folded(std::string_view text, std::string_view filter);
// Brings the filtered list up to date; returns how many entries it dropped
// from the front because their lines were evicted.
std::size_t refresh_filter(LogViewState& state, const LogBuffer& buffer, std::uint64_t identity);
// The text Copy hands to the clipboard: the selection, else every filtered line.
std::string log_copy_text(const LogViewState& state, const LogBuffer& buffer, bool show_time);

void paint_log_row(Ctx& ctx, Rect rect, const LogRowStyle& style, const LogRowPaint& row);

void log_view(Ctx& ctx, std::string_view label, LogBuffer* buffer, const LogViewOptions& options = {});

} // namespace quorl
