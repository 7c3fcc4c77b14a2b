# System libraries of the Linux stand-ins. Each joins here as the first
# interface that needs it lands.
find_package(Threads REQUIRED)
target_link_libraries(plat PUBLIC Threads::Threads)

# Sealing: libsodium's secretbox with a per-user key.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
target_link_libraries(plat PUBLIC PkgConfig::SODIUM)

# Windows, events, clipboard and present: SDL2.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
target_link_libraries(plat PUBLIC PkgConfig::SDL2)
# Raw key events of the X server, for characters outside the key map.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
target_link_libraries(plat PUBLIC PkgConfig::X11)
# The halo lets clicks through by an empty input shape (the X Shape extension).
pkg_check_modules(XEXT REQUIRED IMPORTED_TARGET xext)
target_link_libraries(plat PUBLIC PkgConfig::XEXT)

# System font files for the fallback roles.
find_package(Fontconfig REQUIRED)
target_link_libraries(plat PUBLIC Fontconfig::Fontconfig)

# The complex-text engine: HarfBuzz shaping over FreeType faces.
pkg_check_modules(TEXTSHAPE REQUIRED IMPORTED_TARGET harfbuzz freetype2)
target_link_libraries(plat PUBLIC PkgConfig::TEXTSHAPE)

# Pictures pasted from the X11 clipboard arrive as PNG: libpng decodes them.
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(plat PUBLIC PkgConfig::LIBPNG)

# TLS of client connections (the database helper's servers): OpenSSL.
find_package(OpenSSL REQUIRED)
target_link_libraries(plat PUBLIC OpenSSL::SSL OpenSSL::Crypto)
