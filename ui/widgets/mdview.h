// Drawing parsed markdown (ui/markdown.h) into the frame's layout: blocks,
// lines and words, code pills and clickable links. It keeps nothing between
// frames; a click on a link is reported back to the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/widgets/markdown.h"
#include "ui/quorl.h"

namespace quorl {

struct MarkdownColours {
    std::optional<Colour> code;
    std::optional<Colour> link;
};

// The render state handed down the recursion.
struct MarkdownStyle {
    std::optional<std::string> clicked_link;
    float font_size = 14; // unscaled
    Colour colour = 0;
    std::uint32_t font = kFontRegular;
    std::uint32_t link_counter = 0; // linked pieces so far in this call
    std::optional<Colour> code_colour;
    std::optional<Colour> link_colour;
};

// The target of a link clicked in this frame.
std::optional<std::string> markdown(Ctx& ctx, std::string_view label, std::span<const MarkdownBlock> blocks,
                                    float font_size);
std::optional<std::string> markdown_with(Ctx& ctx, std::string_view label, std::span<const MarkdownBlock> blocks,
                                         float font_size, const MarkdownColours& colours);
void markdown_view(Ctx& ctx, std::span<const MarkdownBlock> blocks, MarkdownStyle& style);
void inline_runs(Ctx& ctx, std::span<const InlineSpan> spans, MarkdownStyle& style);

// The spans between line breaks (which are dropped): k breaks give k + 1
// lines, any of which may be empty.
std::vector<std::vector<InlineSpan>> split_lines(std::span<const InlineSpan> spans);
// Words of one line: whitespace outside code ends a word and is dropped;
// spans that touch without whitespace form one word. Each piece keeps its
// span's link and flags.
std::vector<std::vector<InlineSpan>> split_words(std::span<const InlineSpan> spans);

} // namespace quorl
