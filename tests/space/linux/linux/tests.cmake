# The pack's server program runs here through a stand-in wsl.
if(TARGET tessaloo-server)
  add_dependencies(${name} tessaloo-server)
  target_compile_definitions(${name} PRIVATE TESSALOO_SERVER_PROGRAM="$<TARGET_FILE:tessaloo-server>")
endif()
