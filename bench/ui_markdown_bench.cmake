# The markdown parser is compared with cmark on the same document. Debian's
# cmark CMake package names a static library it does not ship, so cmark is
# found through pkg-config.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CMARK REQUIRED IMPORTED_TARGET libcmark)
target_link_libraries(${name} PRIVATE PkgConfig::CMARK)
