# The shell is measured as a whole process: the bench build makes its own
# tessaloo_shell program and tells the benchmark where it is.
add_executable(shell_start_bench_shell ${PROJECT_SOURCE_DIR}/shell/main.cpp)
target_link_libraries(shell_start_bench_shell PRIVATE shell)
set_target_properties(shell_start_bench_shell PROPERTIES OUTPUT_NAME tessaloo_shell)
if(NOT TESSALOO_SANITIZE)
  target_link_options(shell_start_bench_shell PRIVATE -static-libstdc++ -static-libgcc)
endif()
if(NOT TESSALOO_BENCH)
  set_target_properties(shell_start_bench_shell PROPERTIES EXCLUDE_FROM_ALL TRUE)
endif()
add_dependencies(shell_start_bench shell_start_bench_shell)
target_compile_definitions(shell_start_bench PRIVATE TESSALOO_SHELL_PROGRAM="$<TARGET_FILE:shell_start_bench_shell>")
