/*
 * Turns font files and built-in font bytes into sized fonts and renders their glyphs on demand.
 * The loaders choose a face from the system or the built-in bytes and pass it to build_sized_font,
 * which derives the line metrics and attaches the shared fallback chain. From then on cached_glyph
 * picks a face for each character, renders it once and keeps the result in the font's own map,
 * which measure_text fills as well. The chain locks its mutex while it loads; the glyph map has no
 * lock.
 */
#include "render/fonts.h"

#include <cmath>
#include <limits>

#include "core/fatal.h"
#include "core/file.h"
#include "core/utf8.h"
#include "core/width.h"
#include "plat/fontfind.h"
#include "render/bitmap_id.h"
#include "render/builtin.h"
#include "ui/fonts_builtin.h"

namespace render {
namespace {

constexpr float kSyntheticSkew = 0.2f;

// A file that cannot be read and one that does not parse both come back empty, so a caller simply
// goes on to its next choice.
std::optional<Face> parse_file(const std::string& path) {
    auto bytes = core::read_file(path);
    if (!bytes) return std::nullopt;
    return parse_face_owned(std::move(*bytes));
}

std::optional<Face> system_face(plat::FontRole role) {
    auto path = plat::system_font_file(role);
    if (!path) return std::nullopt;
    return parse_file(*path);
}

FontSource system_source(plat::FontRole role) {
    // A role with no system font gets a path that reads as missing.
    return plat::system_font_file(role).value_or(std::string());
}

std::int32_t ceil_to_i32(float v) { return round_to_i32(std::ceil(v)); }

CachedGlyph render_cached(const Face& face, std::uint32_t cp, float size, float skew, bool synthetic_bold) {
    GlyphBitmap g = render_glyph(face, cp, size, skew);
    CachedGlyph c;
    c.coverage = std::move(g.coverage);
    c.width = g.width;
    c.height = g.height;
    c.left = g.left;
    c.bottom = g.bottom;
    c.advance = g.advance;
    c.bitmap_id = next_bitmap_id();
    c.synthetic_bold = synthetic_bold;
    return c;
}

}  // namespace

std::int32_t round_to_i32(float v) {
    // NaN compares false with both limits below and would reach the cast, which is undefined for
    // it.
    if (std::isnan(v)) return 0;
    const float r = std::round(v);
    // As a float this constant is 2147483648, one past the largest int32; the next float down is
    // 2147483520, which fits. So >= catches every value the cast could not hold.
    if (r >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (r <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

FallbackChain::FallbackChain(std::vector<FontSource> sources) {
    entries_.reserve(sources.size());
    // entries_ is filled here and does not grow afterwards, which is what lets find hand out
    // pointers into it.
    for (auto& s : sources) entries_.push_back(FallbackFont{std::move(s), std::nullopt, false});
}

bool FallbackChain::loaded(std::size_t index) const {
    std::lock_guard lock(mutex_);
    return index < entries_.size() && entries_[index].loaded;
}

// The lock is held through any parsing, so a second thread asking for the same font waits for the
// result instead of parsing it again.
const Face* FallbackChain::find(std::uint32_t code_point, std::size_t first) {
    std::lock_guard lock(mutex_);
    auto try_entry = [&](std::size_t i) -> const Face* {
        FallbackFont& e = entries_[i];
        if (!e.loaded) {
            // Set before the attempt, so a font that is missing or damaged is not read again for
            // every character it might have had.
            e.loaded = true;
            if (const auto* bytes = std::get_if<std::span<const std::uint8_t>>(&e.source)) {
                e.face = parse_face_static(*bytes);
            } else if (const auto& path = std::get<std::string>(e.source); !path.empty()) {
                e.face = parse_file(path);
            }
        }
        // Glyph 0 is a font's missing-glyph box, so it counts as not having the character.
        return e.face && glyph_id(*e.face, code_point) != 0 ? &*e.face : nullptr;
    };
    // A `first` past the end is no error: the chain is then searched in plain index order.
    if (first < entries_.size()) {
        if (const Face* f = try_entry(first)) return f;
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (i == first) continue;
        if (const Face* f = try_entry(i)) return f;
    }
    return nullptr;
}

std::shared_ptr<FallbackChain> shared_fallback_chain() {
    // The order is the search order, and the built-in emoji font must stay at index 4 to match
    // kEmojiIndex.
    static const std::shared_ptr<FallbackChain> chain = std::make_shared<FallbackChain>(std::vector<FontSource>{
        system_source(plat::FontRole::Symbols),
        system_source(plat::FontRole::Chinese),
        system_source(plat::FontRole::Korean),
        system_source(plat::FontRole::Japanese),
        builtin::notoemoji_regular_ttf(),
        system_source(plat::FontRole::Emoji),
    });
    return chain;
}

SizedFont build_sized_font(Face face, float size) {
    SizedFont font;
    font.fallbacks = shared_fallback_chain();
    const float upem = face.units_per_em;
    // With 1000 units per em, ascender 1020, descender -300 and size 15, the scale is 0.015: the
    // ascent is 15.3, rounded to 15, and the line height 15.3 + 4.5 = 19.8, raised to 20. The
    // descender is negative below the baseline, so subtracting it adds.
    const float scale = upem > 0 ? size / upem : 0.0f;
    font.cell_width = round_to_i32(static_cast<float>(advance_units(face, glyph_id(face, 'M'))) * size / upem);
    font.line_height = ceil_to_i32(static_cast<float>(face.ascender) * scale - static_cast<float>(face.descender) * scale);
    font.ascent = round_to_i32(static_cast<float>(face.ascender) * scale);
    font.size = size;
    // Moved last, since the metrics above still read the face.
    font.regular = std::move(face);
    return font;
}

SizedFont load_mono_font(float size) {
    std::optional<Face> regular = parse_face_static(builtin::jetbrainsmono_regular_ttf());
    if (!regular) regular = system_face(plat::FontRole::Monospace);
    if (!regular) core::fatal("no monospace font found");
    SizedFont font = build_sized_font(std::move(*regular), size);
    // Any of these three may stay empty; cached_glyph then imitates the style from the regular
    // face.
    font.bold = parse_face_static(builtin::jetbrainsmono_bold_ttf());
    font.italic = parse_face_static(builtin::jetbrainsmono_italic_ttf());
    font.bold_italic = parse_face_static(builtin::jetbrainsmono_bolditalic_ttf());
    return font;
}

SizedFont load_ui_font(float size, bool bold, bool italic) {
    const plat::FontRole role = bold && italic ? plat::FontRole::UiBoldItalic
                                : bold         ? plat::FontRole::UiBold
                                : italic       ? plat::FontRole::UiItalic
                                               : plat::FontRole::Ui;
    std::optional<Face> face = system_face(role);
    const bool styled_found = face.has_value();
    if (!face) face = system_face(plat::FontRole::Ui);
    if (!face) face = parse_face_static(builtin::jetbrainsmono_regular_ttf());
    if (!face) core::fatal("no font found");
    SizedFont font = build_sized_font(std::move(*face), size);
    // Set only when the bold file itself failed, because the plain UI or built-in face then stands
    // in for it.
    font.synthetic_bold = bold && !styled_found;
    return font;
}

SizedFont load_ui_font_at_ascent(float size, std::int32_t ascent) {
    std::optional<Face> face = system_face(plat::FontRole::Ui);
    if (!face) face = parse_face_static(builtin::jetbrainsmono_regular_ttf());
    if (!face) core::fatal("no font found");
    SizedFont font = build_sized_font(std::move(*face), size);
    // Replaces only the baseline, so this text can line up with another font's; the line height
    // stays the face's own.
    font.ascent = ascent;
    return font;
}

FontSet load_font_set(SizedFont font, float scale) {
    auto built_in = [](std::span<const std::uint8_t> bytes, const char* name, float size) {
        auto face = parse_face_static(bytes);
        if (!face) core::fatal(std::string("the built-in font ") + name + " is damaged");
        return build_sized_font(std::move(*face), size);
    };
    FontSet set;
    set.font = std::move(font);
    set.medium_12 = built_in(quorl::builtin_fonts::inter_medium_ttf(), "Inter Medium", 12 * scale);
    set.medium_13 = built_in(quorl::builtin_fonts::inter_medium_ttf(), "Inter Medium", 13 * scale);
    set.regular_13 = built_in(quorl::builtin_fonts::inter_regular_ttf(), "Inter Regular", 13 * scale);
    set.icons_14 = built_in(builtin::lucide_canvas_ttf(), "icons", 14 * scale);
    set.scale = scale;
    return set;
}

const CachedGlyph& cached_glyph(SizedFont& font, std::uint32_t code_point, bool bold, bool italic) {
    const GlyphKey key{code_point, bold, italic};
    if (auto it = font.glyphs.find(key); it != font.glyphs.end()) return it->second;

    const float oblique = italic ? kSyntheticSkew : 0.0f;
    CachedGlyph glyph;
    if (glyph_id(font.regular, code_point) != 0) {
        // Bold italic looks only at its own face: without one, the regular face is slanted and
        // marked for double drawing, even if a bold face exists.
        const std::optional<Face>* styled = bold && italic ? &font.bold_italic
                                            : bold         ? &font.bold
                                            : italic       ? &font.italic
                                                           : nullptr;
        if (styled && *styled && glyph_id(**styled, code_point) != 0) {
            glyph = render_cached(**styled, code_point, font.size, 0, false);
        } else {
            glyph = render_cached(font.regular, code_point, font.size, oblique, bold);
        }
    } else {
        // Characters two cells wide try the emoji font before the others; the rest start with the
        // symbol font.
        const std::size_t first = core::char_width(code_point) == 2 ? FallbackChain::kEmojiIndex : 0;
        const Face* fallback = font.fallbacks ? font.fallbacks->find(code_point, first) : nullptr;
        // When no font has the character, the regular face renders its missing-glyph box, which is
        // cached like any other glyph.
        glyph = render_cached(fallback ? *fallback : font.regular, code_point, font.size, oblique, bold);
    }
    return font.glyphs.emplace(key, std::move(glyph)).first->second;
}

std::int32_t measure_text(SizedFont& font, std::string_view text) {
    // Summed before rounding: three advances of 7.4 give 22, where rounding each first would give
    // 21.
    float width = 0;
    for (std::size_t at = 0; at < text.size();) {
        const core::DecodedChar ch = core::decode_utf8(text, at);
        at += ch.length;
        width += cached_glyph(font, ch.code, false, false).advance;
    }
    return round_to_i32(width);
}

}  // namespace render
