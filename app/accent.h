#pragma once
// The accent setting: the theme's own accent (Default), or one of five
// fixed colours that the views, the cards and the notch take for both of
// their accent roles, with white or dark text on it as its lightness asks.

#include <cstdint>
#include <optional>

#include "core/palette.h"

namespace app {

struct AppSettings;

inline constexpr std::uint64_t accent_row = 4;

// The colour of an accent choice (1 Terracotta … 5 Rose); none for Default
// and for a choice out of range.
std::optional<std::uint32_t> accent_colour(std::uint64_t choice);

// The palette of the theme on screen with the accent applied.
core::TerminalPalette shown_palette(const AppSettings& settings);
// Every theme's palette with the accent applied.
core::PaletteSet shown_palettes(const AppSettings& settings);

}  // namespace app
