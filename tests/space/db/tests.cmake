# The client's pipe test starts the real helper program from beside the test program.
add_dependencies(space_db_tests tessaloo-db)
