/*
 * Maps a font role to a fixed file name and gives its path in the Windows folder's Fonts subfolder
 * as narrow text, without looking whether the file is there.
 */
#include "plat/fontfind.h"

#include <windows.h>

#include "plat/win32/wide.h"

namespace plat {
namespace {

const wchar_t* file_name(FontRole role) {
    switch (role) {
    case FontRole::Symbols: return L"seguisym.ttf";
    case FontRole::Chinese: return L"msyh.ttc";
    case FontRole::Korean: return L"malgun.ttf";
    case FontRole::Japanese: return L"YuGothM.ttc";
    case FontRole::Emoji: return L"seguiemj.ttf";
    case FontRole::Monospace: return L"consola.ttf";
    case FontRole::Ui: return L"segoeui.ttf";
    case FontRole::UiBold: return L"segoeuib.ttf";
    case FontRole::UiItalic: return L"segoeuii.ttf";
    case FontRole::UiBoldItalic: return L"segoeuiz.ttf";
    }
    return nullptr;
}

}  // namespace

std::optional<std::string> system_font_file(FontRole role) {
    const wchar_t* name = file_name(role);
    if (!name) return std::nullopt;
    wchar_t windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    // GetWindowsDirectoryW returns 0 on failure and the size it needs when the buffer is too
    // small, so either result falls back to the usual folder.
    std::wstring folder = length > 0 && length < MAX_PATH ? std::wstring(windows, length) : std::wstring(L"C:\\Windows");
    return win32::narrow(folder + L"\\Fonts\\" + name);
}

}  // namespace plat
