#include "render/dwrite.h"

#include <limits>
#include <string>
#include <unordered_map>

#include "plat/textshape.h"
#include "render/bitmap_id.h"
#include "render/record.h"

namespace render {
namespace {

// Past this many bitmaps a new key empties the cache.
constexpr std::size_t kMaxCachedTexts = 4095;

struct TextKey {
    std::string text;
    std::uint32_t colour = 0;
    std::uint8_t format = 0;  // bold + 2 x italic
    std::int32_t width = 0, height = 0;
    bool operator==(const TextKey&) const = default;
};

struct TextKeyHash {
    std::size_t operator()(const TextKey& k) const {
        std::size_t h = std::hash<std::string>{}(k.text);
        for (std::uint64_t v : {std::uint64_t(k.colour), std::uint64_t(k.format), std::uint64_t(k.width),
                                std::uint64_t(k.height)})
            h ^= std::hash<std::uint64_t>{}(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        return h;
    }
};

struct CachedText {
    plat::TextBitmap bitmap;
    std::uint32_t id = 0;
};

struct TextCache {
    float size = -1;  // the font size the entries were rendered at
    std::unordered_map<TextKey, CachedText, TextKeyHash> entries;
    std::uint64_t renderings = 0;
};

TextCache& cache() {
    thread_local TextCache c;
    return c;
}

bool joins_run(const RunCell& cell, const RunCell& start) {
    return cell.look == start.look &&
           (is_complex_script(cell.character) || cell.code_point == 0 || cell.code_point == U' ');
}

}  // namespace

bool is_complex_script(char32_t c) {
    return (c >= 0x0590 && c <= 0x0DFF) || (c >= 0x0E00 && c <= 0x0FFF) || (c >= 0x1000 && c <= 0x109F) ||
           (c >= 0x1780 && c <= 0x17FF) || (c >= 0xA8E0 && c <= 0xA8FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFF);
}

std::optional<CellRun> complex_run_at(std::span<const RunCell> cells, std::size_t n) {
    if (n >= cells.size() || !is_complex_script(cells[n].character)) return std::nullopt;
    const RunCell& start = cells[n];
    std::size_t first = n, end = n + 1;
    while (first > 0 && joins_run(cells[first - 1], start)) --first;
    while (end < cells.size() && joins_run(cells[end], start)) ++end;
    while (first < n && cells[first].code_point == U' ') ++first;
    while (end > n + 1 && cells[end - 1].code_point == U' ') --end;
    return CellRun{first, end};
}

TextDraw dwrite_draw_box(Canvas& canvas, std::string_view text, const SizedFont& font, std::uint32_t colour,
                         bool bold, bool italic, std::int32_t width, std::int32_t x, std::int32_t y) {
    const std::int32_t height = font.line_height;
    if (width < 1 || height < 1 || width > plat::kMaxTextBoxWidth || height > plat::kMaxTextBoxHeight)
        return TextDraw::Failed;
    TextCache& c = cache();
    if (font.size != c.size) {
        c.entries.clear();
        c.size = font.size;
    }
    TextKey key{std::string(text), colour & 0xFFFFFF, std::uint8_t((bold ? 1 : 0) + (italic ? 2 : 0)), width, height};
    auto it = c.entries.find(key);
    if (it == c.entries.end()) {
        auto bitmap = plat::render_text(text, {font.size, bold, italic, colour & 0xFFFFFF}, width, height);
        if (!bitmap) return bitmap.error() == plat::TextFailure::Unavailable ? TextDraw::Unavailable : TextDraw::Failed;
        ++c.renderings;
        if (c.entries.size() > kMaxCachedTexts) c.entries.clear();
        it = c.entries.emplace(std::move(key), CachedText{std::move(*bitmap), next_bitmap_id()}).first;
    }
    const CachedText& t = it->second;
    if (canvas.recorder) {
        record_image(*canvas.recorder, true, t.id, t.bitmap.pixels.data(), t.bitmap.pixels.size(), t.bitmap.width, x,
                     y, canvas.clip);
    } else {
        blit_image(canvas, t.bitmap.pixels.data(), t.bitmap.pixels.size(), t.bitmap.width, x, y);
    }
    return TextDraw::Drawn;
}

TextDraw dwrite_draw_cells(Canvas& canvas, std::string_view text, const SizedFont& font, std::uint32_t colour,
                           bool bold, bool italic, std::size_t first, std::size_t end, std::int32_t cell_width,
                           std::int32_t x, std::int32_t y) {
    if (end <= first || cell_width < 1) return TextDraw::Failed;
    const std::uint64_t width = std::uint64_t(end - first) * std::uint64_t(cell_width);
    if (width > std::uint64_t(plat::kMaxTextBoxWidth)) return TextDraw::Failed;
    return dwrite_draw_box(canvas, text, font, colour, bold, italic, static_cast<std::int32_t>(width), x, y);
}

std::size_t text_cache_size() { return cache().entries.size(); }
std::uint64_t text_renderings() { return cache().renderings; }

}  // namespace render
