// DirectWrite text through a Direct2D software target bound to a memory DC:
// one context per UI thread, made on first use and kept; the four formats
// (regular, bold, italic, bold italic) of Consolas follow the size asked for.

#include "plat/textshape.h"

#include <windows.h>
#include <d2d1.h>
#include <dwrite_1.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "plat/win32/wide.h"

namespace plat {
namespace {

constexpr wchar_t kFamily[] = L"Consolas";
constexpr wchar_t kLocale[] = L"en-us";

template <class T>
void release(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// The family of the formats: Consolas, which every Windows has. A system
// without it (wine, a stripped-down install) takes its first fixed-pitch
// family, since a text layout whose family is missing lays out nothing.
std::wstring text_family(IDWriteFactory* dwrite) {
    IDWriteFontCollection* fonts = nullptr;
    if (FAILED(dwrite->GetSystemFontCollection(&fonts, FALSE)) || !fonts) return kFamily;
    std::wstring family = kFamily;
    UINT32 index = 0;
    BOOL exists = TRUE;
    if (SUCCEEDED(fonts->FindFamilyName(kFamily, &index, &exists)) && !exists) {
        for (UINT32 i = 0; i < fonts->GetFontFamilyCount() && family == kFamily; ++i) {
            IDWriteFontFamily* candidate = nullptr;
            IDWriteFont* font = nullptr;
            IDWriteFont1* described = nullptr;
            IDWriteLocalizedStrings* names = nullptr;
            if (SUCCEEDED(fonts->GetFontFamily(i, &candidate)) &&
                SUCCEEDED(candidate->GetFirstMatchingFont(DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STRETCH_NORMAL,
                                                          DWRITE_FONT_STYLE_NORMAL, &font)) &&
                SUCCEEDED(font->QueryInterface(__uuidof(IDWriteFont1), reinterpret_cast<void**>(&described))) &&
                described->IsMonospacedFont() && SUCCEEDED(candidate->GetFamilyNames(&names))) {
                UINT32 length = 0;
                if (SUCCEEDED(names->GetStringLength(0, &length))) {
                    std::wstring name(length + 1, L'\0');
                    if (SUCCEEDED(names->GetString(0, name.data(), length + 1))) family = name.substr(0, length);
                }
            }
            release(names);
            release(described);
            release(font);
            release(candidate);
        }
    }
    fonts->Release();
    return family;
}

struct Context {
    ID2D1Factory* d2d = nullptr;
    IDWriteFactory* dwrite = nullptr;
    ID2D1DCRenderTarget* target = nullptr;
    ID2D1SolidColorBrush* brush = nullptr;
    IDWriteTextFormat* formats[4] = {};
    float size = 0;
    std::wstring family;

    ~Context() {
        drop_formats();
        release(brush);
        release(target);
        release(dwrite);
        release(d2d);
    }

    void drop_formats() {
        for (auto*& f : formats) release(f);
        size = 0;
    }

    bool start() {
        if (FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr,
                                     reinterpret_cast<void**>(&d2d))))
            return false;
        if (FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                       reinterpret_cast<IUnknown**>(&dwrite))))
            return false;
        family = text_family(dwrite);
        const D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
            D2D1_RENDER_TARGET_TYPE_SOFTWARE,
            D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96, 96,
            D2D1_RENDER_TARGET_USAGE_NONE, D2D1_FEATURE_LEVEL_DEFAULT);
        if (FAILED(d2d->CreateDCRenderTarget(&props, &target))) return false;
        target->SetDpi(96, 96);
        target->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
        return SUCCEEDED(target->CreateSolidColorBrush(D2D1::ColorF(1, 1, 1, 1), &brush));
    }

    // The formats for a size; false (and none kept) when one cannot be made.
    bool formats_at(float wanted) {
        if (wanted == size && formats[0]) return true;
        drop_formats();
        for (int k = 0; k < 4; ++k) {
            const bool bold = k & 1, italic = k & 2;
            if (FAILED(dwrite->CreateTextFormat(family.c_str(), nullptr, bold ? DWRITE_FONT_WEIGHT_BOLD : DWRITE_FONT_WEIGHT_NORMAL,
                                                italic ? DWRITE_FONT_STYLE_ITALIC : DWRITE_FONT_STYLE_NORMAL,
                                                DWRITE_FONT_STRETCH_NORMAL, wanted, kLocale, &formats[k]))) {
                drop_formats();
                return false;
            }
            formats[k]->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER);
            formats[k]->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
            formats[k]->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
        }
        size = wanted;
        return true;
    }
};

// Failed set-up leaves the thread without DirectWrite for good.
Context* context() {
    thread_local std::unique_ptr<Context> c;
    thread_local bool tried = false;
    if (!tried) {
        tried = true;
        auto made = std::make_unique<Context>();
        if (made->start()) c = std::move(made);
    }
    return c.get();
}

int format_index(const TextStyle& style) { return (style.bold ? 1 : 0) + (style.italic ? 2 : 0); }

// Collects the glyph runs a layout draws, in the order they sit on the line.
class GlyphCollector final : public IDWriteTextRenderer {
public:
    struct Run {
        float left = 0;
        std::vector<ShapedGlyph> glyphs;
    };
    std::vector<Run> runs;
    std::vector<IDWriteFontFace*> faces;  // borrowed for the layout's life
    const std::vector<std::uint32_t>* byte_of_unit = nullptr;

    HRESULT STDMETHODCALLTYPE DrawGlyphRun(void*, FLOAT x, FLOAT, DWRITE_MEASURING_MODE, const DWRITE_GLYPH_RUN* run,
                                           const DWRITE_GLYPH_RUN_DESCRIPTION* desc, IUnknown*) override {
        Run out;
        auto it = std::find(faces.begin(), faces.end(), run->fontFace);
        const std::uint32_t font = static_cast<std::uint32_t>(it - faces.begin());
        if (it == faces.end()) faces.push_back(run->fontFace);
        // Each glyph's cluster: the first text unit that maps to it or before it.
        std::vector<std::uint32_t> cluster(run->glyphCount, 0);
        if (desc && desc->clusterMap) {
            for (UINT32 u = desc->stringLength; u-- > 0;) {
                const UINT16 g = desc->clusterMap[u];
                if (g < run->glyphCount) cluster[g] = desc->textPosition + u;
            }
            for (UINT32 g = 1; g < run->glyphCount; ++g)
                if (cluster[g] < cluster[g - 1] && (run->bidiLevel & 1) == 0) cluster[g] = cluster[g - 1];
        }
        float width = 0;
        for (UINT32 g = 0; g < run->glyphCount; ++g) {
            ShapedGlyph s;
            s.glyph = run->glyphIndices[g];
            s.advance = run->glyphAdvances ? run->glyphAdvances[g] : 0;
            if (run->glyphOffsets) {
                s.x_offset = run->glyphOffsets[g].advanceOffset;
                s.y_offset = run->glyphOffsets[g].ascenderOffset;
            }
            const std::uint32_t unit = cluster[g];
            s.cluster = byte_of_unit && unit < byte_of_unit->size() ? (*byte_of_unit)[unit] : unit;
            s.font = font;
            width += s.advance;
            out.glyphs.push_back(s);
        }
        // Right-to-left runs start at their right edge and list glyphs in reading order.
        if (run->bidiLevel & 1) {
            std::reverse(out.glyphs.begin(), out.glyphs.end());
            out.left = x - width;
        } else {
            out.left = x;
        }
        runs.push_back(std::move(out));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawUnderline(void*, FLOAT, FLOAT, const DWRITE_UNDERLINE*, IUnknown*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawStrikethrough(void*, FLOAT, FLOAT, const DWRITE_STRIKETHROUGH*, IUnknown*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawInlineObject(void*, FLOAT, FLOAT, IDWriteInlineObject*, BOOL, BOOL,
                                               IUnknown*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsPixelSnappingDisabled(void*, BOOL* disabled) override {
        *disabled = TRUE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCurrentTransform(void*, DWRITE_MATRIX* m) override {
        *m = DWRITE_MATRIX{1, 0, 0, 1, 0, 0};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPixelsPerDip(void*, FLOAT* ppd) override {
        *ppd = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (riid == __uuidof(IDWriteTextRenderer) || riid == __uuidof(IDWritePixelSnapping) ||
            riid == __uuidof(IUnknown)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the stack of one call: counting is not needed.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

// The byte offset in the UTF-8 text of each UTF-16 unit of its wide form.
std::vector<std::uint32_t> byte_offsets(std::string_view text) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        out.push_back(static_cast<std::uint32_t>(i));
        if (n == 4) out.push_back(static_cast<std::uint32_t>(i));  // a surrogate pair
        i += n;
    }
    return out;
}

}  // namespace

std::expected<ShapedText, TextFailure> shape_text(std::string_view utf8, const TextStyle& style) {
    Context* c = context();
    if (!c) return std::unexpected(TextFailure::Unavailable);
    if (!(style.pixel_size > 0.5f) || style.pixel_size > 1024 || !c->formats_at(style.pixel_size))
        return std::unexpected(TextFailure::Failed);
    const std::wstring wide = win32::widen(utf8);
    IDWriteTextLayout* layout = nullptr;
    if (FAILED(c->dwrite->CreateTextLayout(wide.c_str(), static_cast<UINT32>(wide.size()),
                                           c->formats[format_index(style)], 100000.0f, 10000.0f, &layout)))
        return std::unexpected(TextFailure::Failed);
    const std::vector<std::uint32_t> bytes = byte_offsets(utf8);
    GlyphCollector collector;
    collector.byte_of_unit = &bytes;
    const HRESULT drawn = layout->Draw(nullptr, &collector, 0, 0);
    ShapedText out;
    std::stable_sort(collector.runs.begin(), collector.runs.end(),
                     [](const auto& a, const auto& b) { return a.left < b.left; });
    for (const auto& run : collector.runs)
        for (const ShapedGlyph& g : run.glyphs) {
            out.glyphs.push_back(g);
            out.advance += g.advance;
        }
    for (IDWriteFontFace* face : collector.faces) {
        // The face's first file, by its reference key where the loader is the local one.
        std::string name = "font";
        UINT32 files = 1;
        IDWriteFontFile* file = nullptr;
        if (SUCCEEDED(face->GetFiles(&files, &file)) && file) {
            const void* key = nullptr;
            UINT32 key_size = 0;
            IDWriteFontFileLoader* loader = nullptr;
            IDWriteLocalFontFileLoader* local = nullptr;
            if (SUCCEEDED(file->GetReferenceKey(&key, &key_size)) && SUCCEEDED(file->GetLoader(&loader)) &&
                SUCCEEDED(loader->QueryInterface(__uuidof(IDWriteLocalFontFileLoader),
                                                 reinterpret_cast<void**>(&local)))) {
                UINT32 length = 0;
                if (SUCCEEDED(local->GetFilePathLengthFromKey(key, key_size, &length))) {
                    std::wstring path(length + 1, L'\0');
                    if (SUCCEEDED(local->GetFilePathFromKey(key, key_size, path.data(), length + 1))) {
                        path.resize(length);
                        name = win32::narrow(path);
                    }
                }
            }
            release(local);
            release(loader);
            release(file);
        }
        out.fonts.push_back(name);
    }
    layout->Release();
    if (FAILED(drawn)) return std::unexpected(TextFailure::Failed);
    return out;
}

std::expected<TextBitmap, TextFailure> render_text(std::string_view utf8, const TextStyle& style, std::int32_t width,
                                                   std::int32_t height) {
    if (width < 1 || height < 1 || width > kMaxTextBoxWidth || height > kMaxTextBoxHeight)
        return std::unexpected(TextFailure::Failed);
    Context* c = context();
    if (!c) return std::unexpected(TextFailure::Unavailable);
    if (!(style.pixel_size > 0.5f) || style.pixel_size > 1024 || !c->formats_at(style.pixel_size))
        return std::unexpected(TextFailure::Failed);

    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return std::unexpected(TextFailure::Failed);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits) {
        if (dib) DeleteObject(dib);
        DeleteDC(dc);
        return std::unexpected(TextFailure::Failed);
    }
    HGDIOBJ old = SelectObject(dc, dib);

    const RECT area{0, 0, width, height};
    bool ok = SUCCEEDED(c->target->BindDC(dc, &area));
    if (ok) {
        const std::uint32_t rgb = style.colour;
        c->brush->SetColor(D2D1::ColorF(float(rgb >> 16 & 0xFF) / 255.0f, float(rgb >> 8 & 0xFF) / 255.0f,
                                        float(rgb & 0xFF) / 255.0f, 1.0f));
        const std::wstring wide = win32::widen(utf8);
        c->target->BeginDraw();
        c->target->Clear(D2D1::ColorF(0, 0, 0, 0));
        c->target->DrawText(wide.c_str(), static_cast<UINT32>(wide.size()), c->formats[format_index(style)],
                            D2D1::RectF(0, 0, float(width), float(height)), c->brush,
                            static_cast<D2D1_DRAW_TEXT_OPTIONS>(D2D1_DRAW_TEXT_OPTIONS_CLIP | D2D1_DRAW_TEXT_OPTIONS_ENABLE_COLOR_FONT),
                            DWRITE_MEASURING_MODE_NATURAL);
        ok = SUCCEEDED(c->target->EndDraw());
    }
    TextBitmap out;
    if (ok) {
        out.width = width;
        out.height = height;
        out.pixels.resize(std::size_t(width) * std::size_t(height));
        std::memcpy(out.pixels.data(), bits, out.pixels.size() * 4);
    }
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
    if (!ok) return std::unexpected(TextFailure::Failed);
    // Visible text that left no ink found no font: the caller's own glyphs
    // do better than a blank box.
    const bool visible = std::any_of(utf8.begin(), utf8.end(), [](char ch) { return ch != ' ' && ch != '\t'; });
    const bool inked = std::any_of(out.pixels.begin(), out.pixels.end(), [](std::uint32_t p) { return p >> 24 != 0; });
    if (visible && !inked) return std::unexpected(TextFailure::Failed);
    return out;
}

}  // namespace plat
