# The plug-in's processor: construction with the preset wiring, prepare and reset, the audio
# road with MIDI learn, the host's programs and the host state. A library of its own, because it
# sits on top of the engine holder (qvr_dsp) and the preset model (qvr_presets), which themselves
# use qvr_processor. The plug-in target and the in-process tests link it.
add_library(qvr_plugin_processor STATIC
  ${CMAKE_CURRENT_LIST_DIR}/LMXAudioProcessor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LMXAudioProcessorAudioRoad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LMXAudioProcessorMidi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LMXAudioProcessorPrepare.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LMXAudioProcessorPrograms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LMXAudioProcessorState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LMXMidiEvent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LMXMidiMapHandOver.cpp)
target_include_directories(qvr_plugin_processor PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(qvr_plugin_processor
  PUBLIC qvr_processor qvr_presets qvr_dsp qvr_vector qvr_product qvr_util juce_mods
  PRIVATE qvr_warnings)
