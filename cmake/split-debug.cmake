# Release programs for Windows ship without debug sections: after each link
# the sections go to build/<kind>/debug/<program>.debug and the program keeps
# only a link to that file (for a debugger that is pointed at the folder).
set(debug_dir ${CMAKE_BINARY_DIR}/debug)
file(MAKE_DIRECTORY ${debug_dir})
foreach(program tessaloo tessaloo_shell)
  set(debug_file ${debug_dir}/${program}.debug)
  add_custom_command(TARGET ${program} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${program}> ${debug_file}
    COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=${debug_file} $<TARGET_FILE:${program}>
    COMMENT "Moving the debug sections of ${program} to debug/${program}.debug"
    VERBATIM)
endforeach()
