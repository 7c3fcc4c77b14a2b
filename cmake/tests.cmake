# Every folder under tests/ (but fuzz) that holds *_test.cpp files becomes one
# GoogleTest program, named after the folder: tests/space/tasks -> space_tasks_tests.
# It links the library it tests (tests/term/... -> term, tests/space/tasks -> space_tasks)
# and what that library uses. Each writes its results as XML for the summary
# line of tools/test.

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/*_test.cpp)
list(FILTER test_sources EXCLUDE REGEX "/tests/fuzz/")
# Tests of one system's own rules live in a linux/ or win32/ folder
# (tests/plat/linux, tests/shell/win32, ...) and run on that system only.
if(WIN32)
  set(other_system "/tests/(.*/)?linux/")
else()
  set(other_system "/tests/(.*/)?win32/")
endif()
# space/linux is the Linux pack's feature folder, not a system's.
set(kept_sources)
foreach(source ${test_sources})
  string(REPLACE "/tests/space/linux/" "/tests/space/pack/" probe ${source})
  if(NOT probe MATCHES "${other_system}")
    list(APPEND kept_sources ${source})
  endif()
endforeach()
set(test_sources ${kept_sources})
set(test_dirs)
foreach(source ${test_sources})
  get_filename_component(dir ${source} DIRECTORY)
  list(APPEND test_dirs ${dir})
endforeach()
list(REMOVE_DUPLICATES test_dirs)

foreach(dir ${test_dirs})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${dir})
  string(REPLACE "/" "_" name ${rel})
  set(name ${name}_tests)
  string(REPLACE "/" ";" parts ${rel})
  list(GET parts 0 library)
  if(library STREQUAL "space")
    list(GET parts 1 feature)
    set(library space_${feature})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*_test.cpp ${dir}/*_fixture.cpp)
  add_executable(${name} ${sources})
  if(TESSALOO_SANITIZE)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/lsan_suppressions.cpp)
  endif()
  target_compile_options(${name} PRIVATE ${TESSALOO_WARNINGS})
  target_compile_definitions(${name} PRIVATE TESSALOO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${library} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_output=xml:results/${name}.xml
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  # A test folder may add test-only libraries in a tests.cmake of its own.
  if(EXISTS ${dir}/tests.cmake)
    include(${dir}/tests.cmake)
  endif()
endforeach()
