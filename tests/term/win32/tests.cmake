# The pane tests start the built shell from beside the test program.
add_dependencies(term_win32_tests tessaloo_shell)
