/*
 * Reads text, file names and pictures from the Windows clipboard and writes text to it. Each
 * function opens the clipboard through the same retrying helper, copies what it needs while it is
 * open and closes it before returning. A clipboard that stays busy gives an empty result, or
 * leaves the old content in place when writing.
 */
#include "plat/clipboard.h"

#include <windows.h>
#include <shellapi.h>

#include <cstring>

#include "plat/win32/wide.h"
#include "plat/win32/window_state.h"

namespace plat {

namespace {

constexpr int open_attempts = 5;
constexpr DWORD open_pause_ms = 5;

// Another program may hold the clipboard for a moment.
bool open_clipboard(WindowHandle owner) {
    // Five tries with a 5 ms pause after each, so a busy clipboard holds the caller up for about
    // 25 ms.
    for (int i = 0; i < open_attempts; ++i) {
        if (OpenClipboard(win32::hwnd_of(owner))) return true;
        Sleep(open_pause_ms);
    }
    return false;
}

}  // namespace

std::optional<std::string> clipboard_text(WindowHandle owner) {
    if (!open_clipboard(owner)) return std::nullopt;
    std::optional<std::string> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        // The handle belongs to the clipboard: it is locked and unlocked here but never freed, and
        // the text is copied before the clipboard closes.
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = win32::narrow(std::wstring_view(wide));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void set_clipboard_text(WindowHandle owner, std::string_view text) {
    std::wstring wide = win32::widen(text);
    // Bytes, with room for the ending zero that CF_UNICODETEXT needs.
    const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    if (!open_clipboard(owner)) return;
    // Besides clearing the old content, this makes the window that opened the clipboard its owner.
    EmptyClipboard();
    // SetClipboardData requires movable memory.
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* target = GlobalLock(memory)) {
            std::memcpy(target, wide.c_str(), bytes);
            GlobalUnlock(memory);
            // After success the clipboard owns the memory.
            if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
        } else {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

std::vector<std::string> clipboard_files(WindowHandle owner) {
    std::vector<std::string> files;
    if (!open_clipboard(owner)) return files;
    if (HANDLE data = GetClipboardData(CF_HDROP)) {
        HDROP drop = static_cast<HDROP>(data);
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            UINT length = DragQueryFileW(drop, i, nullptr, 0);
            // The reported length leaves out the ending zero, which the call still writes; the
            // resize below cuts it off again.
            std::wstring name(length + 1, L'\0');
            DragQueryFileW(drop, i, name.data(), length + 1);
            name.resize(length);
            files.push_back(win32::narrow(name));
        }
    }
    CloseClipboard();
    return files;
}

std::optional<Picture> clipboard_picture(WindowHandle owner) {
    if (!open_clipboard(owner)) return std::nullopt;
    std::vector<std::uint8_t> block;
    if (HANDLE data = GetClipboardData(CF_DIB)) {
        SIZE_T size = GlobalSize(data);
        if (const void* bytes = GlobalLock(data)) {
            block.assign(static_cast<const std::uint8_t*>(bytes), static_cast<const std::uint8_t*>(bytes) + size);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    // Works on the copy, so the clipboard is not held during decoding. Without a CF_DIB the block
    // is empty here.
    return decode_dib(block);
}

}  // namespace plat
