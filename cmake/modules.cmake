# A module folder becomes one static library of every .cpp directly inside it.
# Entry points (main.cpp) belong to the executables, not to the library.

function(tessaloo_add_library name)
  set(sources ${ARGN})
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${TESSALOO_WARNINGS})
    set(kind PUBLIC)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    set(kind INTERFACE)
  endif()
  set_property(GLOBAL APPEND PROPERTY TESSALOO_LIBRARIES ${name})
  set(TESSALOO_LINK_KIND ${kind} PARENT_SCOPE)
endfunction()

# tessaloo_module(<library> <folder> <libraries it uses>...)
function(tessaloo_module name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  tessaloo_add_library(${name} ${sources})
  if(ARGN)
    target_link_libraries(${name} ${TESSALOO_LINK_KIND} ${ARGN})
  endif()
endfunction()

# tessaloo_module_sources(<library> <folder>): adds a subfolder's .cpp files to
# a library that one top-level folder makes (ui/widgets belongs to ui).
function(tessaloo_module_sources name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  target_sources(${name} PRIVATE ${sources})
endfunction()

# plat: the portable interfaces' shared code plus one system's implementation.
function(tessaloo_platform_module name)
  file(GLOB sources CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/plat/*.cpp
       ${PROJECT_SOURCE_DIR}/plat/${TESSALOO_PLATFORM}/*.cpp)
  # The file calls of atomic saves form their own library under core.
  list(FILTER sources EXCLUDE REGEX "/fileio\\.cpp$")
  tessaloo_add_library(${name} ${sources})
  if(ARGN)
    target_link_libraries(${name} ${TESSALOO_LINK_KIND} ${ARGN})
  endif()
  include(${PROJECT_SOURCE_DIR}/cmake/plat-${TESSALOO_PLATFORM}.cmake)
endfunction()

# space/<feature>/ becomes the library space_<feature>.
macro(tessaloo_space_modules)
  set(TESSALOO_SPACE_LIBRARIES)
  file(GLOB features LIST_DIRECTORIES true CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/space/*)
  foreach(dir ${features})
    if(IS_DIRECTORY ${dir})
      get_filename_component(feature ${dir} NAME)
      tessaloo_module(space_${feature} space/${feature} ${ARGN})
      list(APPEND TESSALOO_SPACE_LIBRARIES space_${feature})
    endif()
  endforeach()
endmacro()
