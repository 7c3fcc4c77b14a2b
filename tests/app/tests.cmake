# The workspace's panes start the shell from beside the test program.
add_dependencies(app_tests tessaloo_shell)
