# show_args prints the arguments it receives, one a line: the child that the
# command-line tests start through cmd.exe.
add_executable(show_args ${dir}/show_args.cpp)
target_compile_options(show_args PRIVATE ${TESSALOO_WARNINGS})
target_link_options(show_args PRIVATE -municode)
add_dependencies(plat_win32_tests show_args)
