# The Data tab's first page is compared with libpq on the same statements.
# The bench build makes its own helper program and tells the benchmark
# where it is; the statements' text forms come from the helper's library.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
target_link_libraries(${name} PRIVATE PkgConfig::LIBPQ space_db_helper)
add_executable(space_db_firstpage_bench_helper ${PROJECT_SOURCE_DIR}/space/db/helper/main.cpp)
target_link_libraries(space_db_firstpage_bench_helper PRIVATE space_db_helper)
set_target_properties(space_db_firstpage_bench_helper PROPERTIES OUTPUT_NAME tessaloo-db)
if(NOT TESSALOO_BENCH)
  set_target_properties(space_db_firstpage_bench_helper PROPERTIES EXCLUDE_FROM_ALL TRUE)
endif()
add_dependencies(${name} space_db_firstpage_bench_helper)
target_compile_definitions(${name} PRIVATE TESSALOO_DB_HELPER_PROGRAM="$<TARGET_FILE:space_db_firstpage_bench_helper>")
