// Random text into the markdown parser. It must not crash, must stay within
// its nesting bound, must give valid UTF-8 in every span and cell, and must
// give the same blocks when run twice.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/utf8.h"
#include "ui/widgets/markdown.h"

namespace {

void check_text(const std::string& text) {
    if (core::valid_utf8(text) != text) std::abort();
}

void check_spans(const std::vector<quorl::InlineSpan>& spans) {
    for (const quorl::InlineSpan& span : spans) {
        check_text(span.text);
        if (span.link) check_text(*span.link);
        if (span.text.empty() && !span.code && !span.link) std::abort();
    }
}

void check_blocks(const std::vector<quorl::MarkdownBlock>& blocks, int depth) {
    if (depth > quorl::kMaxMarkdownDepth) std::abort();
    for (const quorl::MarkdownBlock& block : blocks) {
        if (auto* h = std::get_if<quorl::MarkdownBlock::Heading>(&block.value)) {
            if (h->level < 1 || h->level > 6) std::abort();
            check_spans(h->spans);
        } else if (auto* p = std::get_if<quorl::MarkdownBlock::Paragraph>(&block.value)) {
            check_spans(p->spans);
        } else if (auto* q = std::get_if<quorl::MarkdownBlock::Quote>(&block.value)) {
            check_blocks(q->blocks, depth + 1);
        } else if (auto* l = std::get_if<quorl::MarkdownBlock::List>(&block.value)) {
            if (l->items.empty()) std::abort();
            for (const auto& item : l->items) check_blocks(item, depth + 1);
        } else if (auto* t = std::get_if<quorl::MarkdownBlock::Table>(&block.value)) {
            if (t->header.empty()) std::abort();
            for (const auto& cell : t->header) check_text(cell);
            for (const auto& row : t->rows)
                for (const auto& cell : row) check_text(cell);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<quorl::MarkdownBlock> blocks = quorl::parse_markdown(input);
    check_blocks(blocks, 0);
    if (quorl::parse_markdown(input) != blocks) std::abort();
    return 0;
}
