# The guard's test runs the built program from beside the test program.
add_dependencies(space_agents_linux_tests tessaloo)
