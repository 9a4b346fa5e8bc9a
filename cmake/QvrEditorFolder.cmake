# qvr_editor_folder(<library> LIBS <public link targets...>)
# One static library of every .cpp in the calling folder (listed by glob, so adding a file
# needs no edit here). Headers are reached as "gui/toolkit/X.h" from the project root.
# A folder without sources yet gives an INTERFACE library, so dependents still configure.
function(qvr_editor_folder name)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${F_LIBS} PRIVATE qvr_warnings)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${F_LIBS})
  endif()
endfunction()
