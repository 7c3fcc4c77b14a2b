# These run the built shell from beside the test program.
add_dependencies(shell_linux_tests tessaloo_shell)
