# A stand-in wsl.exe, alone in a folder that the tests put first on PATH.
if(NOT TARGET fake_wsl)
  add_executable(fake_wsl ${PROJECT_SOURCE_DIR}/tests/space/linux/win32/fakewsl/main.cpp)
  target_link_libraries(fake_wsl PRIVATE plat)
  set_target_properties(fake_wsl PROPERTIES OUTPUT_NAME wsl RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fakewsl)
endif()
add_dependencies(${name} fake_wsl)
target_compile_definitions(${name} PRIVATE TESSALOO_FAKE_WSL_FOLDER="${CMAKE_BINARY_DIR}/fakewsl")
