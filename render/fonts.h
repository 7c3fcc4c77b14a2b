#pragma once
// The application's own fonts: a SizedFont is one typeface at one pixel size
// with up to four styled faces, a chain of fallback fonts for characters the
// typeface lacks, its line metrics and a cache of rendered glyphs.
//
// SizedFonts and their caches belong to the thread that draws with them (the
// UI thread). The fallback chain is shared by every SizedFont: its faces are
// parsed once, on the first character that needs them, and the chain is
// guarded so that fonts on other threads may share it too.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "render/ttf.h"

namespace render {

struct CachedGlyph {
    std::vector<std::uint8_t> coverage;
    std::uint64_t width = 0, height = 0;
    std::int32_t left = 0, bottom = 0;
    float advance = 0;
    std::uint32_t bitmap_id = 0;
    bool synthetic_bold = false;  // draw again, offset to the right, to fake a bold weight
};

struct GlyphKey {
    std::uint32_t code_point = 0;
    bool bold = false, italic = false;
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& k) const {
        return std::hash<std::uint64_t>{}(std::uint64_t(k.code_point) << 2 | (k.bold ? 2 : 0) | (k.italic ? 1 : 0));
    }
};

// A file path, or font bytes built into the program.
using FontSource = std::variant<std::string, std::span<const std::uint8_t>>;

struct FallbackFont {
    FontSource source;
    std::optional<Face> face;  // empty until first needed, or when unusable
    bool loaded = false;       // loading was tried; a failure is never retried
};

// The search order of characters no face of a SizedFont has.
class FallbackChain {
public:
    // The built-in emoji font's place, tried first for wide characters.
    static constexpr std::size_t kEmojiIndex = 4;

    explicit FallbackChain(std::vector<FontSource> sources);

    // The first face that has `code_point`, trying `first` before the others
    // in index order. Nothing when none has it. The face stays valid as long
    // as the chain.
    const Face* find(std::uint32_t code_point, std::size_t first);
    std::size_t size() const { return entries_.size(); }
    // Loading was tried for entry `index` (for tests of the loading order).
    bool loaded(std::size_t index) const;

private:
    mutable std::mutex mutex_;
    std::vector<FallbackFont> entries_;
};

// The six fallbacks of every SizedFont: the system's symbol, Chinese, Korean
// and Japanese fonts, the built-in emoji font, then the system's emoji font.
std::shared_ptr<FallbackChain> shared_fallback_chain();

struct SizedFont {
    std::shared_ptr<FallbackChain> fallbacks;
    Face regular;
    std::optional<Face> bold, italic, bold_italic;
    std::unordered_map<GlyphKey, CachedGlyph, GlyphKeyHash> glyphs;
    std::int32_t cell_width = 0;   // rounded advance of "M"
    std::int32_t line_height = 0;
    std::int32_t ascent = 0;       // line top to baseline
    float letter_spacing = 0;
    float size = 0;                // pixel size of the em
    bool synthetic_bold = false;   // a bold UI font was asked for and its file was unusable
};

// The fonts of the floating windows.
struct FontSet {
    SizedFont font;          // the one given
    SizedFont medium_12;     // Inter Medium at 12 x scale
    SizedFont medium_13;     // Inter Medium at 13 x scale
    SizedFont regular_13;    // Inter Regular at 13 x scale
    SizedFont icons_14;      // the icon font at 14 x scale
    float scale = 1;
};

SizedFont build_sized_font(Face face, float size);
SizedFont load_mono_font(float size);
SizedFont load_ui_font(float size, bool bold, bool italic);
SizedFont load_ui_font_at_ascent(float size, std::int32_t ascent);
FontSet load_font_set(SizedFont font, float scale);

// Renders on first use; the reference stays valid while the font lives.
const CachedGlyph& cached_glyph(SizedFont& font, std::uint32_t code_point, bool bold, bool italic);
// Regular-style advances summed and rounded; letter spacing is not added.
std::int32_t measure_text(SizedFont& font, std::string_view text);

// Float to 32-bit integer, rounding half away from zero, saturating, NaN as 0.
std::int32_t round_to_i32(float v);

}  // namespace render
