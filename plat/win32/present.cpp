#include "plat/present.h"

#include <windows.h>

#include <cstring>

#include "core/fatal.h"
#include "plat/win32/window_state.h"

namespace plat {

namespace {

BITMAPINFO top_down_header(std::int32_t width, std::int32_t height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace

void present(WindowHandle window, std::span<const std::uint32_t> pixels, std::int32_t buffer_width,
             core::Rect rect) {
    if (rect.w <= 0 || rect.h <= 0) return;
    if (rect.y < 0 || buffer_width <= 0 ||
        static_cast<std::uint64_t>(buffer_width) * static_cast<std::uint64_t>(rect.y + rect.h) > pixels.size())
        core::fatal("the present rectangle lies outside the frame");
    HWND w = win32::hwnd_of(window);
    HDC dc = GetDC(w);
    if (!dc) return;
    BITMAPINFO info = top_down_header(buffer_width, rect.h);
    SetDIBitsToDevice(dc, rect.x, rect.y, static_cast<DWORD>(rect.w), static_cast<DWORD>(rect.h), rect.x, 0,
                      0, static_cast<UINT>(rect.h), pixels.data() + static_cast<size_t>(rect.y) * buffer_width,
                      &info, DIB_RGB_COLORS);
    ReleaseDC(w, dc);
}

bool present_layered(WindowHandle window, std::span<const std::uint32_t> pixels, std::int32_t width,
                     std::int32_t height, std::optional<ScreenPoint> position) {
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
        return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    bool shown = false;
    BITMAPINFO info = top_down_header(width, height);
    void* bits = nullptr;
    if (HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0)) {
        std::memcpy(bits, pixels.data(), static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        HGDIOBJ previous = SelectObject(memory, section);
        POINT target = position ? POINT{position->x, position->y} : POINT{};
        SIZE size{width, height};
        POINT source{0, 0};
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        UpdateLayeredWindow(win32::hwnd_of(window), screen, position ? &target : nullptr, &size, memory, &source, 0,
                            &blend, ULW_ALPHA);
        SelectObject(memory, previous);
        DeleteObject(section);
        shown = true;
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return shown;
}

}  // namespace plat
