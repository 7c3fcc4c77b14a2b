# libpng reads back what the PNG writer wrote; it is a test-only dependency
# and absent from the Windows build, where that check reports itself skipped.
find_package(PNG QUIET)
if(PNG_FOUND)
  target_link_libraries(render_tests PRIVATE PNG::PNG)
  target_compile_definitions(render_tests PRIVATE TESSALOO_HAVE_LIBPNG=1)
endif()
