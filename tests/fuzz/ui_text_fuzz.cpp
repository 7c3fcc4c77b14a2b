// Random bytes as text through quorl's text layout: measuring, wrapping (plain
// and pretty), a laid-out and painted frame with wrapped and unwrapped text
// nodes, and fitted drawing. Lines must stay inside the text, in order, and
// every index of the draw lists must name a vertex.

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "ui/quorl.h"

namespace {

void check_lines(const std::vector<quorl::WrappedLine>& lines, std::size_t size) {
    std::uint32_t previous_end = 0;
    for (const quorl::WrappedLine& l : lines) {
        if (l.start > l.end || l.end > size || l.start < previous_end || l.width != l.width) std::abort();
        previous_end = l.end;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static quorl::Ctx ctx;
    if (size < 2) return 0;
    std::int32_t font = data[0] % 6; // the five roles and a direct handle
    if (font == 5) font = quorl::kFirstDirectFont + 2;
    float text_size = 6.0f + float(data[1] % 40);
    float width = 1.0f + float(data[1]) * 3.0f;
    std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

    std::vector<quorl::WrappedLine> lines;
    std::uint32_t n = quorl::wrap_text(ctx, font, text_size, text, width, lines);
    if (n == 0 || n != lines.size()) std::abort();
    check_lines(lines, text.size());
    check_lines(quorl::wrap_text_pretty(ctx, font, text_size, text, width), text.size());
    // Letter spacing is negative at large sizes, so widths may be too; never NaN.
    float measured = quorl::text_width(ctx, font, text_size, text, true);
    if (measured != measured) std::abort();

    ctx.window_width = width + 20;
    ctx.window_height = 200;
    quorl::begin_frame(ctx, 0.016f);
    quorl::Style box;
    box.width = quorl::fixed(width);
    box.scroll_y = true;
    box.height = quorl::fixed(150);
    quorl::column(ctx, box);
    quorl::text(ctx, text, font, text_size, quorl::theme_marker(quorl::kText), true);
    quorl::text(ctx, text, font, text_size, quorl::theme_marker(quorl::kText), false);
    quorl::end_container(ctx);
    quorl::draw_text_fit(ctx, font, text_size, 0, 0, width, 0xFF000000u, text, false);
    quorl::end_frame(ctx);
    for (std::uint32_t index : ctx.draw.indices)
        if (index >= ctx.draw.vertices.size()) std::abort();
    return 0;
}
