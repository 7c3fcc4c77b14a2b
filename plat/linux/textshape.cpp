// HarfBuzz shaping and FreeType rendering over fonts that fontconfig finds:
// each character takes the first font of the monospace fallback list that
// has it, runs of one font are shaped together, and colour fonts (emoji) are
// drawn from their bitmaps, scaled to the size.

#include "plat/textshape.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>

namespace plat {
namespace {

// Past this many remembered characters the lookup cache starts again.
constexpr std::size_t kMaxCachedCharacters = 8192;

struct Font {
    FT_Face face = nullptr;
    hb_font_t* hb = nullptr;
    std::string file;
    float size = 0;      // pixel size it is set to
    float scale = 1;     // from a bitmap strike's size to the wanted size
    bool colour = false;
    float ascent = 0, descent = 0;  // pixels at the wanted size; descent < 0

    ~Font() {
        if (hb) hb_font_destroy(hb);
        if (face) FT_Done_Face(face);
    }
};

std::uint32_t decode(std::string_view s, std::size_t& i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
        ++i;
        return 0xFFFD;
    }
    std::uint32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = cp << 6 | (b(i + k) & 0x3F);
    }
    i += n;
    return cp;
}

// Characters that belong to the cluster before them whatever font has them.
bool joins_previous(std::uint32_t cp) {
    return cp == 0x200D || cp == 0x200C || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0x0300 && cp <= 0x036F) ||
           (cp >= 0x1F3FB && cp <= 0x1F3FF) || (cp >= 0xE0020 && cp <= 0xE007F);
}

// Characters shown as emoji by default (the pictograph planes and the
// regional indicators).
bool is_pictograph(std::uint32_t cp) { return cp >= 0x1F000 && cp <= 0x1FAFF; }

// Variation selector 16: the character before it in its emoji form.
constexpr std::uint32_t emoji_presentation = 0xFE0F;

class Engine {
public:
    static Engine* get() {
        thread_local std::unique_ptr<Engine> engine;
        thread_local bool tried = false;
        if (!tried) {
            tried = true;
            auto e = std::make_unique<Engine>();
            if (e->start()) engine = std::move(e);
        }
        return engine.get();
    }

    ~Engine() {
        fonts_.clear();
        if (library_) FT_Done_FreeType(library_);
        if (config_) FcConfigDestroy(config_);
    }

    // A configuration of its own, apart from other users of fontconfig.
    bool start() {
        config_ = FcInitLoadConfigAndFonts();
        return config_ && FT_Init_FreeType(&library_) == 0;
    }

    // The font for a character at a size, or null when no font has it.
    // `emoji`: the character asks for its emoji form (a colour font).
    Font* font_for(std::uint32_t cp, const TextStyle& style, bool emoji) {
        const std::uint64_t key =
            std::uint64_t(cp) << 3 | (style.bold ? 1 : 0) | (style.italic ? 2 : 0) | (emoji ? 4 : 0);
        if (files_.size() > kMaxCachedCharacters) files_.clear();
        auto it = files_.find(key);
        if (it == files_.end()) it = files_.emplace(key, find_file(cp, style, emoji)).first;
        if (it->second.first.empty()) return nullptr;
        return open(it->second.first, it->second.second, style.pixel_size);
    }

private:
    std::pair<std::string, int> find_file(std::uint32_t cp, const TextStyle& style, bool emoji) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("monospace"));
        if (!pattern) return {};
        FcPatternAddInteger(pattern, FC_WEIGHT, style.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, style.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        // Pictographs show as colour emoji where a colour font has them.
        if (emoji || is_pictograph(cp)) FcPatternAddBool(pattern, FC_COLOR, FcTrue);
        // The match prefers fonts whose characters cover the pattern's.
        FcCharSet* wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, cp);
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        FcCharSetDestroy(wanted);
        FcConfigSubstitute(config_, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config_, pattern, &result);
        std::pair<std::string, int> found;
        FcCharSet* chars = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if (match && FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch &&
            FcCharSetHasChar(chars, cp) && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            found = {reinterpret_cast<const char*>(file), index};
        }
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
        return found;
    }

    Font* open(const std::string& file, int index, float size) {
        const std::string key = file + '#' + std::to_string(index) + '@' + std::to_string(size);
        if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
        auto font = std::make_unique<Font>();
        if (FT_New_Face(library_, file.c_str(), index, &font->face) != 0) return nullptr;
        font->file = file;
        font->size = size;
        FT_Face f = font->face;
        font->colour = FT_HAS_COLOR(f);
        if (FT_IS_SCALABLE(f)) {
            if (FT_Set_Char_Size(f, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72) != 0) return nullptr;
        } else if (f->num_fixed_sizes > 0) {
            // Bitmap-only (colour emoji): the smallest strike at least the size,
            // else the largest, scaled to the size.
            int best = -1;
            const auto ppem = [f](int k) { return static_cast<float>(f->available_sizes[k].y_ppem) / 64.0f; };
            for (int k = 0; k < f->num_fixed_sizes; ++k)
                if (ppem(k) >= size && (best < 0 || ppem(k) < ppem(best))) best = k;
            if (best < 0)
                for (int k = 0; k < f->num_fixed_sizes; ++k)
                    if (best < 0 || ppem(k) > ppem(best)) best = k;
            if (FT_Select_Size(f, best) != 0) return nullptr;
            font->scale = size / (static_cast<float>(f->available_sizes[best].y_ppem) / 64.0f);
        } else {
            return nullptr;
        }
        font->ascent = static_cast<float>(f->size->metrics.ascender) / 64.0f * font->scale;
        font->descent = static_cast<float>(f->size->metrics.descender) / 64.0f * font->scale;
        font->hb = hb_ft_font_create_referenced(f);
        if (!font->hb) return nullptr;
        Font* raw = font.get();
        fonts_.emplace(key, std::move(font));
        return raw;
    }

    FcConfig* config_ = nullptr;
    FT_Library library_ = nullptr;
    std::unordered_map<std::uint64_t, std::pair<std::string, int>> files_;
    std::map<std::string, std::unique_ptr<Font>> fonts_;
};

struct Placed {
    ShapedGlyph glyph;
    Font* font;
};

std::expected<std::vector<Placed>, TextFailure> shape(Engine& engine, std::string_view text, const TextStyle& style) {
    if (!(style.pixel_size > 0.5f) || style.pixel_size > 1024) return std::unexpected(TextFailure::Failed);
    // Runs of one font, by byte offsets.
    struct Run {
        std::size_t first, end;
        Font* font;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        const std::uint32_t cp = decode(text, i);
        std::size_t after = i;
        const bool emoji = after < text.size() && decode(text, after) == emoji_presentation;
        Font* current = runs.empty() ? nullptr : runs.back().font;
        Font* font = nullptr;
        if (current && (joins_previous(cp) || (!emoji && FT_Get_Char_Index(current->face, cp) != 0)))
            font = current;
        else
            font = engine.font_for(cp, style, emoji);
        if (!font) font = current;
        if (!font) continue;  // nothing draws it: it takes no room
        if (!runs.empty() && runs.back().font == font) runs.back().end = i;
        else runs.push_back({at, i, font});
    }

    std::vector<Placed> out;
    hb_buffer_t* buffer = hb_buffer_create();
    for (const Run& run : runs) {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(run.first),
                           static_cast<int>(run.end - run.first));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(run.font->hb, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        const float k = run.font->scale / 64.0f;
        for (unsigned g = 0; g < count; ++g) {
            ShapedGlyph s;
            s.glyph = info[g].codepoint;
            s.cluster = info[g].cluster;
            s.advance = static_cast<float>(pos[g].x_advance) * k;
            s.x_offset = static_cast<float>(pos[g].x_offset) * k;
            s.y_offset = static_cast<float>(pos[g].y_offset) * k;
            out.push_back({s, run.font});
        }
    }
    hb_buffer_destroy(buffer);
    return out;
}

// Source-over of a premultiplied pixel.
void over(std::uint32_t& dst, std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    const std::uint32_t keep = 255 - a;
    auto mix = [keep](std::uint32_t s, std::uint32_t d) { return std::min<std::uint32_t>(255, s + (d * keep + 127) / 255); };
    dst = mix(a, dst >> 24) << 24 | mix(r, dst >> 16 & 0xFF) << 16 | mix(g, dst >> 8 & 0xFF) << 8 | mix(b, dst & 0xFF);
}

void draw_glyph(TextBitmap& box, const Font& font, std::uint32_t glyph, float pen_x, float baseline,
                const ShapedGlyph& s, std::uint32_t colour) {
    FT_Int32 flags = FT_LOAD_DEFAULT | (font.colour ? FT_LOAD_COLOR : 0);
    if (FT_Load_Glyph(font.face, glyph, flags) != 0) return;
    FT_GlyphSlot slot = font.face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.width == 0 || bm.rows == 0) return;
    const float scale = font.scale;
    const float left = pen_x + s.x_offset + static_cast<float>(slot->bitmap_left) * scale;
    const float top = baseline - s.y_offset - static_cast<float>(slot->bitmap_top) * scale;
    const int w = std::max(1, static_cast<int>(std::lround(bm.width * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(bm.rows * scale)));
    const int x0 = static_cast<int>(std::lround(left)), y0 = static_cast<int>(std::lround(top));
    const std::uint32_t cr = colour >> 16 & 0xFF, cg = colour >> 8 & 0xFF, cb = colour & 0xFF;
    for (int y = 0; y < h; ++y) {
        const int ty = y0 + y;
        if (ty < 0 || ty >= box.height) continue;
        for (int x = 0; x < w; ++x) {
            const int tx = x0 + x;
            if (tx < 0 || tx >= box.width) continue;
            // The source pixels under this one (one of them at scale 1), averaged.
            const unsigned sx0 = static_cast<unsigned>(x / scale), sy0 = static_cast<unsigned>(y / scale);
            const unsigned sx1 = std::max(sx0 + 1, std::min(bm.width, static_cast<unsigned>((x + 1) / scale)));
            const unsigned sy1 = std::max(sy0 + 1, std::min(bm.rows, static_cast<unsigned>((y + 1) / scale)));
            std::uint32_t sum[4] = {0, 0, 0, 0}, n = 0;
            for (unsigned sy = sy0; sy < sy1 && sy < bm.rows; ++sy)
                for (unsigned sx = sx0; sx < sx1 && sx < bm.width; ++sx) {
                    const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(sy) * bm.pitch;
                    if (bm.pixel_mode == FT_PIXEL_MODE_BGRA) {
                        for (int c = 0; c < 4; ++c) sum[c] += row[sx * 4 + c];
                    } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                        sum[3] += row[sx];
                    } else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                        sum[3] += (row[sx / 8] >> (7 - sx % 8) & 1) ? 255 : 0;
                    }
                    ++n;
                }
            if (n == 0) continue;
            std::uint32_t& dst = box.pixels[std::size_t(ty) * std::size_t(box.width) + std::size_t(tx)];
            const std::uint32_t a = (sum[3] + n / 2) / n;
            if (a == 0) continue;
            if (bm.pixel_mode == FT_PIXEL_MODE_BGRA)
                over(dst, a, (sum[2] + n / 2) / n, (sum[1] + n / 2) / n, (sum[0] + n / 2) / n);
            else
                over(dst, a, (cr * a + 127) / 255, (cg * a + 127) / 255, (cb * a + 127) / 255);
        }
    }
}

}  // namespace

std::expected<ShapedText, TextFailure> shape_text(std::string_view utf8, const TextStyle& style) {
    Engine* engine = Engine::get();
    if (!engine) return std::unexpected(TextFailure::Unavailable);
    auto placed = shape(*engine, utf8, style);
    if (!placed) return std::unexpected(placed.error());
    ShapedText out;
    std::vector<const Font*> fonts;
    for (const Placed& p : *placed) {
        auto it = std::find(fonts.begin(), fonts.end(), p.font);
        ShapedGlyph g = p.glyph;
        g.font = static_cast<std::uint32_t>(it - fonts.begin());
        if (it == fonts.end()) {
            fonts.push_back(p.font);
            out.fonts.push_back(p.font->file);
        }
        out.advance += g.advance;
        out.glyphs.push_back(g);
    }
    return out;
}

std::expected<TextBitmap, TextFailure> render_text(std::string_view utf8, const TextStyle& style,
                                                   std::int32_t width, std::int32_t height) {
    if (width < 1 || height < 1 || width > kMaxTextBoxWidth || height > kMaxTextBoxHeight)
        return std::unexpected(TextFailure::Failed);
    Engine* engine = Engine::get();
    if (!engine) return std::unexpected(TextFailure::Unavailable);
    auto placed = shape(*engine, utf8, style);
    if (!placed) return std::unexpected(placed.error());
    TextBitmap box;
    box.width = width;
    box.height = height;
    box.pixels.assign(std::size_t(width) * std::size_t(height), 0);
    if (placed->empty()) return box;

    float advance = 0, ascent = 0, descent = 0;
    for (const Placed& p : *placed) {
        advance += p.glyph.advance;
        ascent = std::max(ascent, p.font->ascent);
        descent = std::min(descent, p.font->descent);
    }
    // Centred both ways: the line's extent from the tallest font's ascent to the deepest descent.
    float pen = (static_cast<float>(width) - advance) / 2;
    const float baseline = std::round((static_cast<float>(height) - (ascent - descent)) / 2 + ascent);
    for (const Placed& p : *placed) {
        draw_glyph(box, *p.font, p.glyph.glyph, std::round(pen), baseline, p.glyph, style.colour);
        pen += p.glyph.advance;
    }
    return box;
}

}  // namespace plat
