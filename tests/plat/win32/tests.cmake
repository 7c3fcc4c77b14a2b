# The program the tests plant under the names of system programs.
add_executable(planted_program ${CMAKE_CURRENT_LIST_DIR}/planted_program.cpp)
target_compile_options(planted_program PRIVATE ${TESSALOO_WARNINGS})
add_dependencies(plat_win32_tests planted_program)
