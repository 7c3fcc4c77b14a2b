# Icon, application manifest and version information of both programs,
# compiled by windres from assets/windows/. The version comes from project().
enable_language(RC)
set(resource_dir ${PROJECT_SOURCE_DIR}/assets/windows)
configure_file(${resource_dir}/version.h.in ${CMAKE_BINARY_DIR}/generated/version.h @ONLY)
foreach(program tessaloo tessaloo_shell)
  set(script ${resource_dir}/${program}.rc)
  target_sources(${program} PRIVATE ${script})
  target_include_directories(${program} PRIVATE ${CMAKE_BINARY_DIR}/generated ${resource_dir})
  # windres does not report the files a script pulls in.
  set_source_files_properties(${script} PROPERTIES OBJECT_DEPENDS
    "${resource_dir}/program.rc;${resource_dir}/tessaloo.ico;${resource_dir}/tessaloo.manifest;${CMAKE_BINARY_DIR}/generated/version.h")
endforeach()
