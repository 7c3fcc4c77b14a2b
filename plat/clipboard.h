#pragma once
// The system clipboard: text, lists of copied files, and pictures.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plat/window_handle.h"

namespace plat {

// RGBA bytes, row after row from the top, width x height x 4 of them.
struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

std::optional<std::string> clipboard_text(WindowHandle owner);
// Failures are silent.
void set_clipboard_text(WindowHandle owner, std::string_view text);
// Paths of copied files; empty when there are none.
std::vector<std::string> clipboard_files(WindowHandle owner);
std::optional<Picture> clipboard_picture(WindowHandle owner);

// Largest side of a clipboard picture that is accepted.
constexpr std::int32_t max_picture_side = 16384;

// Decodes a device-independent bitmap block (header, optional colour masks,
// pixel rows): 24 or 32 bits, uncompressed or with bit fields, rows bottom-up
// (positive height) or top-down. Nothing for anything else or a short block.
std::optional<Picture> decode_dib(std::span<const std::uint8_t> block);

}  // namespace plat
