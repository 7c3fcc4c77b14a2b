# The set-up steps judge versions with the project scan's version
# requirements, as the App hands them in; a test-only link, since the scan
# library itself links git.
target_link_libraries(space_git_tests PRIVATE space_scan)
