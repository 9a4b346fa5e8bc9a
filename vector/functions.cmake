# The biquad cascades, the FFT wrappers and the free vector functions, added to qvr_vector by
# vector/CMakeLists.txt. They reach the platform's vector framework through our Accelerate
# stand-in (platform/accelerate), which the root adds after this folder: the target name is
# resolved when the build is generated, so the order does not matter.
target_sources(qvr_vector PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVRBiquad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVRFFT.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVRVectorCompound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVRVectorForwarding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVRVectorTranscendental.cpp)
target_link_libraries(qvr_vector PUBLIC qvr_accelerate)
