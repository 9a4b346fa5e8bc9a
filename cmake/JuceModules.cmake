# JUCE (Debian's juce-modules-source) compiled once into one static library,
# `juce_mods`, that the plug-in and every test link.

find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(JUCE_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)

add_library(juce_mods STATIC)
target_link_libraries(juce_mods
  PRIVATE juce::juce_audio_utils juce::juce_audio_processors juce::juce_dsp
          juce::juce_opengl juce::juce_gui_extra juce::juce_cryptography
  PUBLIC  juce::juce_recommended_config_flags
          juce::pkgconfig_JUCE_IMG_LINUX_DEPS PkgConfig::JUCE_CODECS)
target_compile_definitions(juce_mods PUBLIC
  JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0
  JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_REPORT_APP_USAGE=0 JUCE_VST3_CAN_REPLACE_VST2=0
  JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_LV2=1 JUCE_MODAL_LOOPS_PERMITTED=1)
target_include_directories(juce_mods INTERFACE $<TARGET_PROPERTY:juce_mods,INCLUDE_DIRECTORIES>)
target_compile_definitions(juce_mods INTERFACE $<TARGET_PROPERTY:juce_mods,COMPILE_DEFINITIONS>)
set_target_properties(juce_mods PROPERTIES
  VISIBILITY_INLINES_HIDDEN ON C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden)
