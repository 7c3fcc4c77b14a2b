# Compiles files into a library as read-only byte arrays.
#
#   tessaloo_embed(<library> <namespace> <file>...)
#
# For each file (path relative to the source tree, or absolute) a source file
# is generated at build time that defines, in the given C++ namespace,
#
#   std::span<const std::uint8_t> <id>();
#
# where <id> is the file's name in lower case with every character other than
# a letter or digit turned into '_' (assets/fonts/Inter-Regular.ttf gives
# inter_regular_ttf). The library declares these functions in a header of its
# own. The generated source is remade whenever its file changes.

set(TESSALOO_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake)

function(tessaloo_embed library namespace)
  foreach(file ${ARGN})
    if(IS_ABSOLUTE ${file})
      set(input ${file})
    else()
      set(input ${PROJECT_SOURCE_DIR}/${file})
    endif()
    get_filename_component(name ${input} NAME)
    string(TOLOWER ${name} id)
    string(MAKE_C_IDENTIFIER ${id} id)
    set(output ${CMAKE_BINARY_DIR}/embedded/${library}/${id}.cpp)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output}
              -DNAMESPACE=${namespace} -DID=${id} -P ${TESSALOO_EMBED_SCRIPT}
      DEPENDS ${input} ${TESSALOO_EMBED_SCRIPT}
      COMMENT "Embedding ${name}"
      VERBATIM)
    target_sources(${library} PRIVATE ${output})
  endforeach()
endfunction()
