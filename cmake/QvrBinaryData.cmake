# qvr_add_binary_data(<target> [NAMESPACE <ns>] [HEADER_NAME <header>] SOURCES <files...>)
# JUCE's juce_add_binary_data for files that the build itself makes. JUCE's function checks at
# configure time that every file exists, which fails on a fresh build (the resources are
# generated later), and it re-embeds only when the list of names changes. This runs the same
# juceaide step at build time, after the files are made and whenever one of them changes, and
# gives the same names (<ns>::<file_ext>, <ns>::<file_ext>Size, namedResourceList, ...).
function(qvr_add_binary_data target)
  cmake_parse_arguments(B "" "NAMESPACE;HEADER_NAME" "SOURCES" ${ARGN})
  if(NOT B_SOURCES)
    message(FATAL_ERROR "qvr_add_binary_data(${target}) needs at least one file")
  endif()
  if(NOT B_NAMESPACE)
    set(B_NAMESPACE BinaryData)
  endif()
  if(NOT B_HEADER_NAME)
    set(B_HEADER_NAME BinaryData.h)
  endif()

  set(folder ${CMAKE_CURRENT_BINARY_DIR}/binarydata_${target})
  file(MAKE_DIRECTORY ${folder})
  list(LENGTH B_SOURCES count)
  set(outputs)
  foreach(index RANGE 1 ${count})
    list(APPEND outputs ${folder}/BinaryData${index}.cpp)
  endforeach()
  list(APPEND outputs ${folder}/${B_HEADER_NAME})

  # Rewritten only when the list changes, so a re-configure does not re-embed.
  list(JOIN B_SOURCES "\n" names)
  file(CONFIGURE OUTPUT ${folder}/input_file_list CONTENT "${names}\n")

  add_custom_command(OUTPUT ${outputs}
    COMMAND juce::juceaide binarydata ${B_NAMESPACE} ${B_HEADER_NAME} ${folder} ${folder}/input_file_list
    DEPENDS ${folder}/input_file_list ${B_SOURCES}
    COMMENT "Embedding ${B_HEADER_NAME}"
    VERBATIM)
  add_library(${target} STATIC ${outputs})
  target_include_directories(${target} INTERFACE ${folder})
  if(B_HEADER_NAME STREQUAL "BinaryData.h")
    target_compile_definitions(${target} INTERFACE JUCE_TARGET_HAS_BINARY_DATA=1)
  endif()
endfunction()
