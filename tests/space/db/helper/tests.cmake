# The helper's own code, and the helper program itself, which the tests run
# over its pipes from beside the test program.
target_link_libraries(space_db_helper_tests PRIVATE space_db_helper)
add_dependencies(space_db_helper_tests tessaloo-db)
