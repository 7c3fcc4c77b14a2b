// The system clipboard for real: text both ways, a dropped-file list and a
// bitmap put there by another program.

#include "plat/clipboard.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Puts one block of the given format on the clipboard, as another program would.
bool put_block(UINT format, const void* bytes, std::size_t size) {
    for (int i = 0; i < 20 && !OpenClipboard(nullptr); ++i) Sleep(10);
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory) {
        CloseClipboard();
        return false;
    }
    std::memcpy(GlobalLock(memory), bytes, size);
    GlobalUnlock(memory);
    bool put = SetClipboardData(format, memory) != nullptr;
    if (!put) GlobalFree(memory);
    CloseClipboard();
    return put;
}

TEST(SystemClipboard, text_goes_there_and_back_whole) {
    for (std::string text : {std::string("plain"), std::string("caf\xC3\xA9 \xF0\x9F\x98\x80\r\nline two"), std::string()}) {
        plat::set_clipboard_text(plat::WindowHandle{}, text);
        EXPECT_EQ(plat::clipboard_text(plat::WindowHandle{}), text);
    }
}

TEST(SystemClipboard, a_file_list_gives_its_paths) {
    const std::wstring names = std::wstring(L"C:\\work\\a.txt") + L'\0' + L"C:\\work\\caf\u00E9 dir" + L'\0' + L'\0';
    std::vector<char> block(sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
    auto* header = reinterpret_cast<DROPFILES*>(block.data());
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::memcpy(block.data() + sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
    ASSERT_TRUE(put_block(CF_HDROP, block.data(), block.size()));
    EXPECT_EQ(plat::clipboard_files(plat::WindowHandle{}),
              (std::vector<std::string>{"C:\\work\\a.txt", "C:\\work\\caf\xC3\xA9 dir"}));
    EXPECT_FALSE(plat::clipboard_text(plat::WindowHandle{}));
}

TEST(SystemClipboard, a_bitmap_becomes_a_picture) {
    // 2 x 1, 32 bits, bottom-up, all alpha 0: comes back opaque.
    std::vector<std::uint8_t> block(sizeof(BITMAPINFOHEADER) + 8, 0);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = 2;
    header->biHeight = 1;
    header->biPlanes = 1;
    header->biBitCount = 32;
    header->biCompression = BI_RGB;
    const std::uint8_t pixels[8] = {0x10, 0x20, 0x30, 0, 0xAA, 0xBB, 0xCC, 0};  // blue, green, red, alpha
    std::memcpy(block.data() + sizeof(BITMAPINFOHEADER), pixels, sizeof pixels);
    ASSERT_TRUE(put_block(CF_DIB, block.data(), block.size()));
    auto picture = plat::clipboard_picture(plat::WindowHandle{});
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 2u);
    EXPECT_EQ(picture->height, 1u);
    EXPECT_EQ(picture->pixels, (std::vector<std::uint8_t>{0x30, 0x20, 0x10, 0xFF, 0xCC, 0xBB, 0xAA, 0xFF}));
}

}  // namespace
