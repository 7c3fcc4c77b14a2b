# These run the built shell from beside the test program.
add_dependencies(shell_win32_tests tessaloo_shell)
