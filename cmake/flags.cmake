# Compiler flags shared by every build kind.

set(TESSALOO_WARNINGS -Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports false overlaps in std::string concatenation at -O2 and
  # above (its bug 105329); the warning has no true finding in our code.
  list(APPEND TESSALOO_WARNINGS -Wno-restrict)
  # In optimised code GCC 12 takes the moves of a std::variant or a
  # std::optional (their inactive members) for reads of uninitialised
  # memory (its bug 80635), in whichever functions the inliner happens to
  # join. AddressSanitizer's checks make it say so all through the program,
  # so the warning is off there; the other builds still show it, but no
  # build type stops on it.
  if(TESSALOO_SANITIZE)
    list(APPEND TESSALOO_WARNINGS -Wno-maybe-uninitialized)
  endif()
endif()
if(TESSALOO_WERROR)
  list(APPEND TESSALOO_WARNINGS -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND TESSALOO_WARNINGS -Wno-error=maybe-uninitialized)
  endif()
endif()

if(TESSALOO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Size: each test program links most of the code, so every byte an object
  # carries is paid fifty times over, and a build must fit a CI machine's disk.
  # - UBSan's null and alignment checks keep a source record at nearly every
  #   member access: two thirds of the code and nearly all of the data. A null
  #   access still stops under ASan with its stack; unaligned reads are no
  #   fault on the machines we build for.
  # - Line tables, compressed, are all the reports need to name files and lines.
  # - A fixed-address program needs no load-time relocation for each pointer
  #   in the sanitizers' records.
  add_compile_options(-fno-sanitize=null,alignment -g1 -gz)
  add_link_options(-gz -no-pie)
endif()

if(TESSALOO_FUZZ)
  # GCC 12's libstdc++ keeps std::expected behind a concepts level that clang 16
  # implements but does not yet announce.
  add_compile_options(-Wno-builtin-macro-redefined -Wno-macro-redefined -D__cpp_concepts=202002L
                      -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
  add_link_options(-fsanitize=fuzzer,address)
endif()

if(WIN32)
  # Windows 10 1809 or later: pseudo-console declarations need these.
  add_compile_definitions(_WIN32_WINNT=0x0A00 NTDDI_VERSION=0x0A000006 UNICODE _UNICODE NOMINMAX
                          WIN32_LEAN_AND_MEAN)
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()
