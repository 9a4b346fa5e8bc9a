# The sample-rate converter of the high-quality mode: filter design, minimum-phase transform,
# FFT convolver and the converter itself, built into qvr_dsp.
target_sources(qvr_dsp PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVRConverterDesign.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVRMinimumPhase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVRConvolver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVRSRC.cpp)
