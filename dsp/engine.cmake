# The product engine: the filter section, the limiter, the saturation curves and the output
# stages, built into qvr_dsp.
target_sources(qvr_dsp PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVRConsecMaxMag.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVRSaturationCurves.cpp)
