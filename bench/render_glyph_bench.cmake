# The glyph rasteriser is compared with FreeType on the same glyphs.
find_package(Freetype REQUIRED)
target_link_libraries(${name} PRIVATE Freetype::Freetype)
