# The project folder of the load and write lies in the build tree, on the
# disk a real project is on: the temporary folder is a RAM disk on many
# systems, where the atomic write's syncs to disk cost nothing.
target_compile_definitions(${name} PRIVATE TESSALOO_BENCH_DISK_FOLDER="${CMAKE_CURRENT_BINARY_DIR}")
