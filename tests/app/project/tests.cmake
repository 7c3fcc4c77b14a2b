# Opening a project starts its panes, and with them the shell from beside
# the test program.
add_dependencies(app_project_tests tessaloo_shell)
