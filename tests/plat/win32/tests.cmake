# show_args prints the arguments it receives, one a line: the child that the
# command-line tests start through cmd.exe.
add_executable(show_args ${dir}/show_args.cpp)
target_compile_options(show_args PRIVATE ${TESSALOO_WARNINGS})
target_link_options(show_args PRIVATE -municode)
add_dependencies(plat_win32_tests show_args)

# The program the tests plant under the names of system programs.
add_executable(planted_program ${CMAKE_CURRENT_LIST_DIR}/planted_program.cpp)
target_compile_options(planted_program PRIVATE ${TESSALOO_WARNINGS})
add_dependencies(plat_win32_tests planted_program)

# What the run_captured tests start: a program that prints, floods both
# outputs, hangs, or leaves a child behind.
add_executable(capture_child ${CMAKE_CURRENT_LIST_DIR}/capture_child.cpp)
target_compile_options(capture_child PRIVATE ${TESSALOO_WARNINGS})
target_link_options(capture_child PRIVATE -municode)
add_dependencies(plat_win32_tests capture_child)

# The pseudo-console tests start the built shell from beside the test program.
add_dependencies(plat_win32_tests tessaloo_shell)
