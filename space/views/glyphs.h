/*
 * Names the views' icons as string views over UTF-8 text, ready to be passed wherever a glyph is
 * drawn, such as a button's icon. Each constant holds a single code point from Unicode's Private
 * Use Area, which has no standard meaning, so the text shows the intended picture only in the icon
 * font. Several code points serve two names, one for each use, and each name has its own literal:
 * changing one of a pair leaves the other as it was.
 */
#pragma once
// Glyphs of the embedded icon font the views draw, by what they show.

#include <string_view>

namespace views::glyph {

// The bytes are the code point in UTF-8, written as escapes so that the source file's encoding
// does not matter. U+E0D7 splits into the bits 1110, 000011 and 010111; with the prefixes E0, 80
// and 80 added these become EE 83 97. Keep the bytes and the code point beside them in step when
// changing an icon, as only the bytes are drawn.
inline constexpr std::string_view folder = "\xEE\x83\x97";  // U+E0D7
inline constexpr std::string_view drive = "\xEE\x85\x93";  // U+E153
inline constexpr std::string_view up = "\xEE\x81\x8A";  // U+E04A
inline constexpr std::string_view search = "\xEE\x85\x91";  // U+E151
inline constexpr std::string_view menu = "\xEE\x84\x95";  // U+E115
inline constexpr std::string_view workspace = "\xEE\x94\xA9";  // U+E529
inline constexpr std::string_view load = "\xEE\x89\x87";  // U+E247
inline constexpr std::string_view rename = "\xEE\x87\xB9";  // U+E1F9
inline constexpr std::string_view note = "\xEE\x96\x96";  // U+E596
inline constexpr std::string_view save = "\xEE\x85\x8D";  // U+E14D
inline constexpr std::string_view open_layout = "\xEE\x83\x80";  // U+E0C0
inline constexpr std::string_view custom = "\xEE\x85\x94";  // U+E154
inline constexpr std::string_view close_workspace = "\xEE\x84\x8E";  // U+E10E
// The same code point as close_workspace, so the two entries look alike and need their labels to
// tell them apart.
inline constexpr std::string_view quit = "\xEE\x84\x8E";  // U+E10E
inline constexpr std::string_view settings = "\xEE\x8A\x9A";  // U+E29A
inline constexpr std::string_view restore = "\xEE\x84\x9B";  // U+E11B
inline constexpr std::string_view minimise = "\xEE\x84\x9C";  // U+E11C
inline constexpr std::string_view maximise = "\xEE\x85\xA7";  // U+E167
inline constexpr std::string_view close = "\xEE\x86\xB2";  // U+E1B2
inline constexpr std::string_view plus = "\xEE\x84\xBD";  // U+E13D
inline constexpr std::string_view terminal = "\xEE\x88\x8A";  // U+E20A
inline constexpr std::string_view waiting = "\xEE\x81\x99";  // U+E059
inline constexpr std::string_view chevron = "\xEE\x81\xAD";  // U+E06D
inline constexpr std::string_view agent = "\xEE\x86\xB4";  // U+E1B4
inline constexpr std::string_view install = "\xEE\x82\xB2";  // U+E0B2
inline constexpr std::string_view slider = "\xEE\x81\xB3";  // U+E073
inline constexpr std::string_view grid = "\xEE\x83\xA9";  // U+E0E9
inline constexpr std::string_view canvas = "\xEE\x84\xA1";  // U+E121
inline constexpr std::string_view local = "\xEE\x84\x9D";  // U+E11D
inline constexpr std::string_view staging = "\xEE\x82\x88";  // U+E088
inline constexpr std::string_view prod = "\xEE\x83\xA8";  // U+E0E8
inline constexpr std::string_view warning = "\xEE\x86\x93";  // U+E193
inline constexpr std::string_view manager = "\xEE\x90\x92";  // U+E412
inline constexpr std::string_view sun = "\xEE\x85\xB8";  // U+E178
inline constexpr std::string_view moon = "\xEE\x84\x9E";  // U+E11E
inline constexpr std::string_view zoom_out = "\xEE\x86\xB7";  // U+E1B7
inline constexpr std::string_view zoom_in = "\xEE\x86\xB6";  // U+E1B6
inline constexpr std::string_view fit = "\xEE\x84\x93";  // U+E113
inline constexpr std::string_view upcoming = "\xEE\x82\x87";  // U+E087
inline constexpr std::string_view back = "\xEE\x81\x88";  // U+E048
inline constexpr std::string_view expand = "\xEE\x81\xAF";  // U+E06F
// Shares its picture with close.
inline constexpr std::string_view clear_note = "\xEE\x86\xB2";  // U+E1B2
inline constexpr std::string_view bold = "\xEE\x81\x9D";  // U+E05D
inline constexpr std::string_view italic = "\xEE\x83\xBB";  // U+E0FB
inline constexpr std::string_view underline = "\xEE\x86\x9A";  // U+E19A
// Shares its picture with minimise.
inline constexpr std::string_view smaller = "\xEE\x84\x9C";  // U+E11C
inline constexpr std::string_view trash = "\xEE\x86\x8E";  // U+E18E
inline constexpr std::string_view approve = "\xEE\x84\xBC";  // U+E13C
// Shares its picture with warning.
inline constexpr std::string_view alert = "\xEE\x86\x93";  // U+E193
inline constexpr std::string_view eye = "\xEE\x82\xBA";  // U+E0BA
inline constexpr std::string_view new_chat = "\xEE\x85\xB2";  // U+E172
inline constexpr std::string_view file = "\xEE\x83\x8C";  // U+E0CC
inline constexpr std::string_view more = "\xEE\x82\xB6";  // U+E0B6
inline constexpr std::string_view key = "\xEE\x92\xA3";  // U+E4A3
inline constexpr std::string_view jump = "\xEE\x81\x82";  // U+E042
// Shares its picture with maximise.
inline constexpr std::string_view stopped = "\xEE\x85\xA7";  // U+E167
inline constexpr std::string_view shell = "\xEE\x86\x81";  // U+E181
inline constexpr std::string_view people = "\xEE\x84\x86";  // U+E106
inline constexpr std::string_view worker = "\xEE\x82\x81";  // U+E081
inline constexpr std::string_view send = "\xEE\x85\x92";  // U+E152
// The same code point as kGlyphCreatePr in gitrows.cpp, which keeps its own copy of the bytes.
inline constexpr std::string_view clone = "\xEE\x83\xA2";  // U+E0E2
inline constexpr std::string_view recent_empty = "\xEE\x87\xB5";  // U+E1F5

}  // namespace views::glyph
