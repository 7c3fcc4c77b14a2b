# The set-up runs its commands as the project services run every command.
target_link_libraries(space_git_linux_tests PRIVATE space_services)
# Help decide's runs ask the stand-in Claude Code through the agents'
# session, as the App's host fills it; git itself links no agents.
target_link_libraries(space_git_linux_tests PRIVATE space_agents)
# The clone over HTTPS answers git's askpass with the built program from
# beside the test program.
add_dependencies(space_git_linux_tests tessaloo)
