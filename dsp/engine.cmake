# The product engine: the filter section, the limiter, the saturation curves and the output
# stages, built into qvr_dsp; and the filter's displayed response model.
target_sources(qvr_dsp PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVR0031DSP.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVR0031DSPFilter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVR0031DSPLimiter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVR0031DSPOutput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVR0031DSPSaturation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVR0031FilterResponse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVRBiquadM.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVRConsecMaxMag.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVRLimiterGainLaw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVRSaturationCurves.cpp)
