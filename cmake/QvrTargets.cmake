# Shared settings for the project's own targets (never applied to JUCE).

add_library(qvr_warnings INTERFACE)
target_compile_options(qvr_warnings INTERFACE -Wall -Wextra)

# The curve tables of the saturation stages are designed at compile time; clang's default limit
# on constant evaluation (about a million steps) stops short of them, GCC's does not.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-fconstexpr-steps=16777216)
endif()

# Vector code must round every operation exactly as written: no contraction
# into fused multiply-add behind our back, and never -ffast-math.
add_library(qvr_strict_fp INTERFACE)
target_compile_options(qvr_strict_fp INTERFACE -ffp-contract=off -fno-fast-math)

# qvr_isa_sources(<target> <flags> <files...>)
# Gives each instruction-set translation unit its own -m flags.
function(qvr_isa_sources target flags)
  target_sources(${target} PRIVATE ${ARGN})
  separate_arguments(flag_list UNIX_COMMAND "${flags}")
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target}
    PROPERTIES COMPILE_OPTIONS "${flag_list}")
endfunction()
