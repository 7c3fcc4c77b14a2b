# The set-up runs its commands as the project services run every command.
target_link_libraries(space_git_linux_tests PRIVATE space_services)
