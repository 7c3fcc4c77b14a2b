# Reading the version information back needs the system's version library.
target_link_libraries(app_win32_tests PRIVATE version)
# The programs whose resources it reads.
add_dependencies(app_win32_tests tessaloo tessaloo_shell)
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  target_compile_definitions(app_win32_tests PRIVATE TESSALOO_RELEASE_BUILD=1)
endif()
