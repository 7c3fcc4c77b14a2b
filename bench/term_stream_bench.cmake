# The terminal is compared with libvterm on the same output streams.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)
target_link_libraries(${name} PRIVATE PkgConfig::VTERM)
