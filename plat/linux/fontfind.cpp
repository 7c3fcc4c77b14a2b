#include "plat/fontfind.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <mutex>

namespace plat {
namespace {

struct Query {
    const char* family = nullptr;
    const char* lang = nullptr;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    bool prefer_emoji = false;
};

Query query_for(FontRole role) {
    switch (role) {
    case FontRole::Symbols: return {"Symbola"};
    case FontRole::Chinese: return {"sans-serif", "zh-cn"};
    case FontRole::Korean: return {"sans-serif", "ko"};
    case FontRole::Japanese: return {"sans-serif", "ja"};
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
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return std::nullopt;
    std::optional<std::string> path;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        path = std::string(reinterpret_cast<const char*>(file));
    FcPatternDestroy(match);
    return path;
}

}  // namespace plat
