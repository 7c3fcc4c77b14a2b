# The agent panes start the shell from beside the test program.
add_dependencies(app_linux_tests tessaloo_shell)
