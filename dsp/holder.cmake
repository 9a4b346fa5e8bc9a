# The engine holder: the two engines, the converters of the high-quality mode, trims, on/off
# crossfade and the quality switch, built into qvr_dsp.
target_sources(qvr_dsp PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVRPublicDSP.cpp)
target_link_libraries(qvr_dsp PUBLIC qvr_util)
