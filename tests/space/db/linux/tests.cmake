# The client's tests start the real helper program from beside the test program.
add_dependencies(space_db_linux_tests tessaloo-db)
