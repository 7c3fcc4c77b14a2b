// Character map, advance widths and kerning, read in place from the font.

#include <algorithm>
#include <cstdint>

#include "ui/truetype.h"

namespace quorl {

namespace {

// A hostile GPOS can list the same huge lookup many times over; real fonts
// have a few dozen pair subtables and a few hundred lookups at most. The
// text layout asks for thousands of pairs per face, so each must stay cheap.
constexpr int kMaxPairSubtables = 4096;
constexpr std::uint32_t kMaxLookups = 2048;

std::uint32_t glyph_from_format4(const FontInfo& font, std::uint64_t s, std::uint32_t c) {
    if (c > 0xFFFF) return 0;
    const std::uint32_t seg_x2 = font_u16(font, s + 6) & ~1u;
    const std::uint32_t search_range = font_u16(font, s + 8);
    const std::uint32_t entry_selector = font_u16(font, s + 10);
    const std::uint32_t range_shift = font_u16(font, s + 12) & ~1u;
    const std::uint64_t end_code = s + 14;

    // The binary search trusts the stored search fields.
    std::uint64_t p = end_code;
    if (c >= font_u16(font, end_code + range_shift)) p += range_shift;
    p -= 2;
    std::uint32_t h = search_range / 2;
    for (std::uint32_t k = 0; k < entry_selector; ++k) {
        h /= 2;
        if (c > font_u16(font, p + 2 * static_cast<std::uint64_t>(h))) p += 2 * static_cast<std::uint64_t>(h);
    }
    p += 2;
    const std::uint64_t item = ((p - end_code) / 2) & 0xFFFF;

    const std::uint32_t start = font_u16(font, s + 16 + seg_x2 + 2 * item);
    const std::uint32_t end = font_u16(font, end_code + 2 * item);
    if (c < start || c > end) return 0;
    const std::uint64_t r = s + 16 + 3 * static_cast<std::uint64_t>(seg_x2) + 2 * item;
    const std::uint32_t id_range_offset = font_u16(font, r);
    const std::int32_t id_delta = font_i16(font, s + 16 + 2 * static_cast<std::uint64_t>(seg_x2) + 2 * item);
    if (id_range_offset == 0) return static_cast<std::uint32_t>(static_cast<std::int32_t>(c) + id_delta) & 0xFFFF;
    const std::uint32_t g = font_u16(font, r + id_range_offset + 2 * static_cast<std::uint64_t>(c - start));
    if (g == 0) return 0;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(g) + id_delta) & 0xFFFF;
}

std::uint32_t glyph_from_groups(const FontInfo& font, std::uint64_t s, std::uint32_t c, bool ranged) {
    std::uint32_t low = 0;
    std::uint32_t high = font_u32(font, s + 12);
    while (low < high) {
        const std::uint32_t mid = low + (high - low) / 2;
        const std::uint64_t group = s + 16 + 12 * static_cast<std::uint64_t>(mid);
        const std::uint32_t start = font_u32(font, group);
        const std::uint32_t end = font_u32(font, group + 4);
        if (c < start) {
            high = mid;
        } else if (c > end) {
            low = mid + 1;
        } else {
            const std::uint32_t first = font_u32(font, group + 8);
            return ranged ? first + (c - start) : first;
        }
    }
    return 0;
}

// Position of glyph g in a coverage table; -1 when it is not covered.
std::int32_t coverage_index(const FontInfo& font, std::uint64_t table, std::uint32_t g) {
    const std::uint16_t format = font_u16(font, table);
    if (format == 1) {
        std::int32_t l = 0, r = static_cast<std::int32_t>(font_u16(font, table + 2)) - 1;
        while (l <= r) {
            const std::int32_t m = (l + r) >> 1;
            const std::uint32_t glyph = font_u16(font, table + 4 + 2 * static_cast<std::uint64_t>(m));
            if (g < glyph) {
                r = m - 1;
            } else if (g > glyph) {
                l = m + 1;
            } else {
                return m;
            }
        }
    } else if (format == 2) {
        std::int32_t l = 0, r = static_cast<std::int32_t>(font_u16(font, table + 2)) - 1;
        while (l <= r) {
            const std::int32_t m = (l + r) >> 1;
            const std::uint64_t record = table + 4 + 6 * static_cast<std::uint64_t>(m);
            const std::uint32_t start = font_u16(font, record);
            const std::uint32_t end = font_u16(font, record + 2);
            if (g < start) {
                r = m - 1;
            } else if (g > end) {
                l = m + 1;
            } else {
                return static_cast<std::int32_t>(font_u16(font, record + 4) + (g - start));
            }
        }
    }
    return -1;
}

std::int32_t kern_table_advance(const FontInfo& font, std::uint32_t g1, std::uint32_t g2) {
    const std::uint64_t k = font.kern;
    if (font_u16(font, k + 2) == 0) return 0;
    // Only a first subtable of horizontal format-0 kerning with no other flags.
    if (font_u16(font, k + 8) != 1) return 0;
    std::int32_t l = 0, r = static_cast<std::int32_t>(font_u16(font, k + 10)) - 1;
    const std::uint32_t needle = g1 << 16 | g2;
    while (l <= r) {
        const std::int32_t m = (l + r) >> 1;
        const std::uint32_t key = font_u32(font, k + 18 + 6 * static_cast<std::uint64_t>(m));
        if (needle < key) {
            r = m - 1;
        } else if (needle > key) {
            l = m + 1;
        } else {
            return font_i16(font, k + 22 + 6 * static_cast<std::uint64_t>(m));
        }
    }
    return 0;
}

constexpr std::uint16_t kXAdvanceOnly = 4;
constexpr std::uint16_t kPairAdjustment = 2;
constexpr std::uint16_t kExtension = 9;

std::int32_t gpos_advance(const FontInfo& font, std::uint32_t g1, std::uint32_t g2) {
    const std::uint64_t t = font.gpos;
    if (font_u16(font, t) != 1 || font_u16(font, t + 2) != 0) return 0;
    const std::uint64_t lookup_list = t + font_u16(font, t + 8);
    const std::uint32_t lookup_count = std::min<std::uint32_t>(font_u16(font, lookup_list), kMaxLookups);
    int subtables_seen = 0;
    for (std::uint32_t i = 0; i < lookup_count; ++i) {
        const std::uint64_t lookup = lookup_list + font_u16(font, lookup_list + 2 + 2 * static_cast<std::uint64_t>(i));
        const std::uint16_t type = font_u16(font, lookup);
        if (type != kPairAdjustment && type != kExtension) continue;
        const std::uint32_t subtable_count = font_u16(font, lookup + 4);
        for (std::uint32_t j = 0; j < subtable_count; ++j) {
            if (++subtables_seen > kMaxPairSubtables) return 0;
            std::uint64_t st = lookup + font_u16(font, lookup + 6 + 2 * static_cast<std::uint64_t>(j));
            if (type == kExtension) {
                // Large fonts keep their pair tables behind extension
                // subtables (32-bit offsets); only pair adjustments count.
                if (font_u16(font, st) != 1 || font_u16(font, st + 2) != kPairAdjustment) continue;
                st += font_u32(font, st + 4);
            }
            const std::uint16_t format = font_u16(font, st);
            const std::int32_t ci = coverage_index(font, st + font_u16(font, st + 2), g1);
            if (ci == -1) continue;
            if (format == 1) {
                if (font_u16(font, st + 4) != kXAdvanceOnly || font_u16(font, st + 6) != 0) return 0;
                if (ci >= static_cast<std::int32_t>(font_u16(font, st + 8))) return 0;
                const std::uint64_t pair_set = st + font_u16(font, st + 10 + 2 * static_cast<std::uint64_t>(ci));
                std::int32_t l = 0, r = static_cast<std::int32_t>(font_u16(font, pair_set)) - 1;
                while (l <= r) {
                    const std::int32_t m = (l + r) >> 1;
                    const std::uint64_t record = pair_set + 2 + 4 * static_cast<std::uint64_t>(m);
                    const std::uint32_t second = font_u16(font, record);
                    if (g2 < second) {
                        r = m - 1;
                    } else if (g2 > second) {
                        l = m + 1;
                    } else {
                        return font_i16(font, record + 2);
                    }
                }
            } else if (format == 2) {
                if (font_u16(font, st + 4) != kXAdvanceOnly || font_u16(font, st + 6) != 0) return 0;
                const std::int32_t c1 = class_of_glyph(font, st + font_u16(font, st + 8), g1);
                const std::int32_t c2 = class_of_glyph(font, st + font_u16(font, st + 10), g2);
                const std::int32_t class1_count = font_u16(font, st + 12);
                const std::int32_t class2_count = font_u16(font, st + 14);
                if (c1 >= 0 && c1 < class1_count && c2 >= 0 && c2 < class2_count) {
                    const std::uint64_t cell = static_cast<std::uint64_t>(c1) * class2_count + c2;
                    return font_i16(font, st + 16 + 2 * cell);
                }
                return 0;
            } else {
                return 0;
            }
        }
    }
    return 0;
}

}  // namespace

std::uint32_t glyph_index(const FontInfo& font, std::uint32_t c) {
    if (c < font.direct_glyphs.size()) return font.direct_glyphs[c];
    return cmap_glyph_index(font, c);
}

std::uint32_t cmap_glyph_index(const FontInfo& font, std::uint32_t c) {
    const std::uint64_t s = font.index_map;
    switch (font_u16(font, s)) {
    case 0: {
        const std::int64_t length = font_u16(font, s + 2);
        return static_cast<std::int64_t>(c) < length - 6 ? font_u8(font, s + 6 + c) : 0;
    }
    case 4:
        return glyph_from_format4(font, s, c);
    case 6: {
        const std::uint32_t first = font_u16(font, s + 6);
        const std::uint32_t count = font_u16(font, s + 8);
        if (c >= first && c - first < count) return font_u16(font, s + 10 + 2 * static_cast<std::uint64_t>(c - first));
        return 0;
    }
    case 12:
        return glyph_from_groups(font, s, c, true);
    case 13:
        return glyph_from_groups(font, s, c, false);
    default:
        return 0;
    }
}

std::int32_t advance_width(const FontInfo& font, std::uint32_t glyph) {
    const std::uint32_t long_metrics = font_u16(font, font.hhea + 34);
    // With no long metrics at all there is no advance to repeat.
    if (long_metrics == 0) return 0;
    const std::uint32_t index = glyph < long_metrics ? glyph : long_metrics - 1;
    return font_i16(font, font.hmtx + 4 * static_cast<std::uint64_t>(index));
}

std::int32_t kern_advance(const FontInfo& font, std::uint32_t glyph1, std::uint32_t glyph2) {
    if (font.gpos != 0) return gpos_advance(font, glyph1, glyph2);
    if (font.kern != 0) return kern_table_advance(font, glyph1, glyph2);
    return 0;
}

std::int32_t class_of_glyph(const FontInfo& font, std::uint64_t d, std::uint32_t glyph) {
    const std::uint16_t format = font_u16(font, d);
    if (format == 1) {
        const std::uint32_t start = font_u16(font, d + 2);
        const std::uint32_t count = font_u16(font, d + 4);
        if (glyph >= start && glyph - start < count) return font_u16(font, d + 6 + 2 * static_cast<std::uint64_t>(glyph - start));
        return 0;
    }
    if (format == 2) {
        std::int32_t l = 0, r = static_cast<std::int32_t>(font_u16(font, d + 2)) - 1;
        while (l <= r) {
            const std::int32_t m = (l + r) >> 1;
            const std::uint64_t record = d + 4 + 6 * static_cast<std::uint64_t>(m);
            const std::uint32_t start = font_u16(font, record);
            const std::uint32_t end = font_u16(font, record + 2);
            if (glyph < start) {
                r = m - 1;
            } else if (glyph > end) {
                l = m + 1;
            } else {
                return font_u16(font, record + 4);
            }
        }
        return 0;
    }
    return -1;
}

}  // namespace quorl
