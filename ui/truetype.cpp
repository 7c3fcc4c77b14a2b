// The font file header, the table directory and the parsed-font record.

#include "ui/truetype.h"

#include <limits>
#include <utility>

#include "ui/cff.h"

namespace quorl {

namespace {

// Font files beyond this size are refused: every window's size is 32-bit.
constexpr std::size_t kMaxFontBytes = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t kMinFontBytes = 12;
constexpr std::uint64_t kTableDirectory = 12;
constexpr std::uint64_t kTableRecordSize = 16;

bool tag_is(const FontInfo& font, std::uint64_t at, const char (&tag)[5]) {
    // A tag that runs past the data matches nothing.
    if (at > font.data.size() || font.data.size() - at < 4) return false;
    for (int i = 0; i < 4; ++i) {
        if (font.data[at + i] != static_cast<std::uint8_t>(tag[i])) return false;
    }
    return true;
}

// Offset of the first directory entry with this tag; 0 when there is none.
std::uint64_t find_table(const FontInfo& font, const char (&tag)[5]) {
    const std::uint32_t count = font_u16(font, font.font_start + 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t entry = font.font_start + kTableDirectory + kTableRecordSize * i;
        if (tag_is(font, entry, tag)) return font_u32(font, entry + 8);
    }
    return 0;
}

bool known_header(const FontInfo& font) {
    const std::uint64_t at = font.font_start;
    const std::uint32_t magic = font_u32(font, at);
    return magic == 0x31000000u     // "1" and three zero bytes
           || magic == 0x00010000u  // TrueType 1.0
           || tag_is(font, at, "typ1") || tag_is(font, at, "OTTO") || tag_is(font, at, "true");
}

// Sets up the CFF windows of a font without glyf outlines.
bool set_up_cff(FontInfo& font) {
    const std::uint64_t table = find_table(font, "CFF ");
    if (table == 0 || table >= font.data.size()) return false;
    const std::span<const std::uint8_t> data = font.bytes();
    font.cff = ByteCursor{table, static_cast<std::int32_t>(font.data.size() - table), 0};
    ByteCursor b = font.cff;

    b.skip(2);  // major and minor version, not checked
    const std::uint8_t header_size = b.read8(data);
    b.seek(header_size);
    cff_read_index(data, b);  // Name INDEX: only the first font is used
    const ByteCursor top_dicts = cff_read_index(data, b);
    cff_read_index(data, b);  // String INDEX
    font.gsubrs = cff_read_index(data, b);

    const ByteCursor top = cff_index_item(data, top_dicts, 0);
    std::uint32_t charstrings = 0;
    std::uint32_t charstring_type = 2;
    std::uint32_t fdarray = 0;
    std::uint32_t fdselect = 0;
    cff_dict_ints(data, top, kCffCharStrings, 1, &charstrings);
    cff_dict_ints(data, top, kCffCharstringType, 1, &charstring_type);
    cff_dict_ints(data, top, kCffFdArray, 1, &fdarray);
    cff_dict_ints(data, top, kCffFdSelect, 1, &fdselect);
    font.subrs = cff_private_subrs(data, font.cff, top);

    if (charstring_type != 2 || charstrings == 0) return false;
    if (fdarray != 0) {
        if (fdselect == 0) return false;
        b.seek(fdarray);
        font.fontdicts = cff_read_index(data, b);
        font.fdselect = b.range(fdselect, static_cast<std::int64_t>(b.size) - fdselect);
    }
    b.seek(charstrings);
    font.charstrings = cff_read_index(data, b);
    return true;
}

bool acceptable_cmap(std::uint16_t platform, std::uint16_t encoding) {
    return platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
}

}  // namespace

// ---- parse_font ----------------------------------------------------------------

std::optional<FontInfo> parse_font(std::vector<std::uint8_t> bytes) { return parse_font_at(std::move(bytes), 0); }

std::optional<FontInfo> parse_font_at(std::vector<std::uint8_t> bytes, std::uint64_t font_start) {
    if (bytes.size() < kMinFontBytes || bytes.size() > kMaxFontBytes) return std::nullopt;
    if (font_start > bytes.size() - kMinFontBytes) return std::nullopt;
    FontInfo font;
    font.data = std::move(bytes);
    font.font_start = font_start;
    if (!known_header(font)) return std::nullopt;

    const std::uint64_t cmap = find_table(font, "cmap");
    font.loca = find_table(font, "loca");
    font.head = find_table(font, "head");
    font.glyf = find_table(font, "glyf");
    font.hhea = find_table(font, "hhea");
    font.hmtx = find_table(font, "hmtx");
    font.kern = find_table(font, "kern");
    font.gpos = find_table(font, "GPOS");
    if (cmap == 0 || font.head == 0 || font.hhea == 0 || font.hmtx == 0) return std::nullopt;

    if (font.glyf == 0) {
        if (!set_up_cff(font)) return std::nullopt;
    } else if (font.loca == 0) {
        return std::nullopt;
    }

    const std::uint64_t maxp = find_table(font, "maxp");
    font.num_glyphs = maxp != 0 ? font_u16(font, maxp + 4) : 65535;

    const std::uint32_t records = font_u16(font, cmap + 2);
    for (std::uint32_t i = 0; i < records; ++i) {
        const std::uint64_t record = cmap + 4 + 8 * static_cast<std::uint64_t>(i);
        if (acceptable_cmap(font_u16(font, record), font_u16(font, record + 2))) {
            font.index_map = cmap + font_u32(font, record + 4);  // the last one wins
        }
    }
    if (font.index_map == 0) return std::nullopt;
    font.direct_glyphs.resize(FontInfo::kDirectCodes);
    for (std::uint32_t c = 0; c < FontInfo::kDirectCodes; ++c) font.direct_glyphs[c] = cmap_glyph_index(font, c);

    font.index_to_loc_format = font_u16(font, font.head + 50);
    return font;
}

std::optional<TypoMetrics> typo_metrics(const FontInfo& font) {
    const std::uint64_t os2 = find_table(font, "OS/2");
    if (os2 == 0) return std::nullopt;
    return TypoMetrics{font_i16(font, os2 + 68), font_i16(font, os2 + 70),
                       font_i16(font, os2 + 72)};
}

}  // namespace quorl
