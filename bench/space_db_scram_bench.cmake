# The login's code lives in the helper's own library.
target_link_libraries(${name} PRIVATE space_db_helper)
