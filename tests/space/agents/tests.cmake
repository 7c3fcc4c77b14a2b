# libpng reads back the pictures a paste writes; a test-only dependency,
# absent from the Windows build, where that check reports itself skipped.
find_package(PNG QUIET)
if(PNG_FOUND)
  target_link_libraries(space_agents_tests PRIVATE PNG::PNG)
  target_compile_definitions(space_agents_tests PRIVATE TESSALOO_HAVE_LIBPNG=1)
endif()
