// Random text and styles into the rich-text reader, then random edits. The
// span list must stay sorted, non-overlapping, inside the text and on
// character boundaries, and its saved form must read back as itself.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/rich.h"
#include "core/utf8.h"

namespace {

void check(const core::SpanList& list, std::uint64_t length) {
    std::uint64_t last_end = 0;
    for (const core::Span& s : list) {
        if (s.start >= s.end || s.start < last_end || s.end > length) std::abort();
        last_end = s.end;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t split = input.find('\n');
    if (split == std::string_view::npos) return 0;
    std::string text(input.substr(0, split));
    std::string_view rest = input.substr(split + 1);
    std::size_t edits_at = rest.find('\n');
    std::string_view styles = rest.substr(0, edits_at);
    std::string_view edits = edits_at == std::string_view::npos ? std::string_view() : rest.substr(edits_at + 1);

    core::SpanList list = core::parse_styles(text, styles);
    check(list, text.size());
    for (const core::Span& s : list) {
        if (s.style.empty() || !core::is_char_boundary(text, s.start) || !core::is_char_boundary(text, s.end)) std::abort();
    }
    if (core::parse_styles(text, core::format_styles(list)) != list) std::abort();

    // Each group of four bytes is one edit: at, removed, inserted, what.
    std::uint64_t length = text.size();
    for (std::size_t i = 0; i + 4 <= edits.size() && i < 400; i += 4) {
        auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(edits[i + k]); };
        std::uint64_t at = length == 0 ? 0 : byte(0) % (length + 1);
        std::uint64_t removed = std::min<std::uint64_t>(byte(1) % 8, length - at);
        std::uint64_t inserted = byte(2) % 8;
        switch (byte(3) % 3) {
            case 0: core::replace_range(list, at, removed, inserted, {}); break;
            case 1: {
                core::Style style{.bold = (byte(3) & 8) != 0, .italic = (byte(3) & 16) != 0, .colour = byte(2)};
                core::replace_range(list, at, removed, inserted, inserted ? core::SpanList{{at, at + inserted, style}} : core::SpanList{});
                break;
            }
            case 2: {
                core::toggle_flag(list, at, at + removed, static_cast<core::StyleFlag>(byte(1) % 3));
                removed = inserted = 0;
                break;
            }
        }
        length = length - removed + inserted;
        check(list, length);
    }
    return 0;
}
