#include "plat/fontfind.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <mutex>
#include <string_view>

namespace plat {
namespace {

struct Query {
    const char* family = nullptr;
    const char* lang = nullptr;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    bool prefer_emoji = false;
    // A character the font must have; with it, a TrueType-outline font that
    // has it is taken before the best match in any other format.
    FcChar32 sample = 0;
};

Query query_for(FontRole role) {
    switch (role) {
    case FontRole::Symbols: return {"Symbola"};
    case FontRole::Chinese: return {"sans-serif", "zh-cn", FC_WEIGHT_REGULAR, FC_SLANT_ROMAN, false, 0x4E2D};
    case FontRole::Korean: return {"sans-serif", "ko", FC_WEIGHT_REGULAR, FC_SLANT_ROMAN, false, 0xD55C};
    case FontRole::Japanese: return {"sans-serif", "ja", FC_WEIGHT_REGULAR, FC_SLANT_ROMAN, false, 0x3042};
    case FontRole::Emoji: return {"emoji", nullptr, FC_WEIGHT_REGULAR, FC_SLANT_ROMAN, true};
    case FontRole::Monospace: return {"monospace"};
    case FontRole::Ui: return {"sans-serif"};
    case FontRole::UiBold: return {"sans-serif", nullptr, FC_WEIGHT_BOLD};
    case FontRole::UiItalic: return {"sans-serif", nullptr, FC_WEIGHT_REGULAR, FC_SLANT_ITALIC};
    case FontRole::UiBoldItalic: return {"sans-serif", nullptr, FC_WEIGHT_BOLD, FC_SLANT_ITALIC};
    }
    return {};
}

// fontconfig's configuration is loaded once and kept for the process.
std::mutex config_mutex;

std::optional<std::string> file_of(FcPattern* font) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(file));
}

// The best-ranked TrueType-outline font that has `sample`, whose glyphs the
// program's own reader draws fastest; nothing when no such font is there.
std::optional<std::string> truetype_file_with(FcPattern* pattern, FcChar32 sample) {
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    if (!sorted) return std::nullopt;
    std::optional<std::string> path;
    for (int i = 0; i < sorted->nfont && !path; ++i) {
        FcPattern* font = sorted->fonts[i];
        FcChar8* format = nullptr;
        FcCharSet* chars = nullptr;
        if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
            std::string_view(reinterpret_cast<const char*>(format)) != "TrueType")
            continue;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !FcCharSetHasChar(chars, sample))
            continue;
        path = file_of(font);
    }
    FcFontSetDestroy(sorted);
    return path;
}

}  // namespace

std::optional<std::string> system_font_file(FontRole role) {
    const Query q = query_for(role);
    if (!q.family) return std::nullopt;
    std::lock_guard lock(config_mutex);
    static const bool ready = [] {
        if (!FcInit()) return false;
        // Hand fontconfig's caches back at exit, so leak checkers see only our own.
        std::atexit([] {
            std::lock_guard exit_lock(config_mutex);
            FcFini();
        });
        return true;
    }();
    if (!ready) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return std::nullopt;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(q.family));
    if (q.lang) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(q.lang));
    FcPatternAddInteger(pattern, FC_WEIGHT, q.weight);
    FcPatternAddInteger(pattern, FC_SLANT, q.slant);
    if (q.prefer_emoji) FcPatternAddBool(pattern, FC_COLOR, FcFalse);  // outlines, not bitmaps
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    if (q.sample != 0) {
        if (auto path = truetype_file_with(pattern, q.sample)) {
            FcPatternDestroy(pattern);
            return path;
        }
    }
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return std::nullopt;
    std::optional<std::string> path = file_of(match);
    FcPatternDestroy(match);
    return path;
}

}  // namespace plat
