# The LV2 plug-in: a binding of our own, written from the LV2 headers (Debian's lv2-dev), that
# drives the product's processor and editor (qvr_lv2), the module hosts load (Fenwa_LV2), and the
# program that writes the bundle's description from the product's tables and factory presets at
# build time (qvr_lv2_describe). Included by plugin/CMakeLists.txt, so that the module is a
# target of that folder, as the other formats are (the build steps of the bundles run there). The bundle lands where JUCE put its LV2 bundle:
# <build>/plugin/Fenwa_artefacts/<config>/LV2/Fenwa.lv2/libFenwa.so, which the preset locations,
# the product command and the tests rely on.

find_package(PkgConfig REQUIRED)
pkg_check_modules(LV2 REQUIRED lv2>=1.18)
# JUCE's include paths carry the LV2 headers JUCE bundles for its own hosting; ours come first,
# from a folder that holds Debian's and nothing else.
set(QVR_LV2_HEADERS ${CMAKE_CURRENT_BINARY_DIR}/lv2/headers)
file(MAKE_DIRECTORY ${QVR_LV2_HEADERS})
file(CREATE_LINK ${LV2_INCLUDEDIR}/lv2 ${QVR_LV2_HEADERS}/lv2 SYMBOLIC)

add_library(qvr_lv2_layout STATIC ${CMAKE_CURRENT_LIST_DIR}/LV2PortLayout.cpp)
target_include_directories(qvr_lv2_layout BEFORE PUBLIC ${QVR_LV2_HEADERS})
target_include_directories(qvr_lv2_layout PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(qvr_lv2_layout PUBLIC QVR_LV2_PLUGIN_URI="${QVR_PLUGIN_LV2_URI}")
target_link_libraries(qvr_lv2_layout PUBLIC qvr_presets qvr_product PRIVATE qvr_warnings)

add_library(qvr_lv2 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/LV2Descriptors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LV2EditorKeys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LV2EditorUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LV2EditorWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LV2HostOptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LV2InstanceViews.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LV2MessageThread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LV2ParameterPorts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LV2PlayHead.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LV2UridMap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LV2Plugin.cpp)
find_package(X11 REQUIRED)
pkg_check_modules(QVR_XCB_XKB REQUIRED IMPORTED_TARGET xcb-xkb)
target_link_libraries(qvr_lv2
  PUBLIC qvr_lv2_layout Fenwa qvr_editor qvr_plugin_processor juce_mods
  PRIVATE X11::X11 X11::xcb PkgConfig::QVR_XCB_XKB qvr_warnings)

add_executable(qvr_lv2_describe ${CMAKE_CURRENT_LIST_DIR}/LV2Describe.cpp)
target_link_libraries(qvr_lv2_describe PRIVATE qvr_lv2_layout qvr_warnings)

set(bundle_dir ${CMAKE_CURRENT_BINARY_DIR}/Fenwa_artefacts/$<CONFIG>/LV2/Fenwa.lv2)
add_library(Fenwa_LV2 MODULE ${CMAKE_CURRENT_LIST_DIR}/LV2Entry.cpp)
target_link_libraries(Fenwa_LV2 PRIVATE qvr_lv2 qvr_warnings)
# Only lv2_descriptor and lv2ui_descriptor leave the library: nothing of ours or of the static
# libraries under it can meet another plug-in's symbols in a host.
target_link_options(Fenwa_LV2 PRIVATE "LINKER:--exclude-libs,ALL" "LINKER:--no-undefined"
  # Kept loaded once a host has loaded it: unloading it took the X and GL libraries it brought
  # along out of lv2apply as it closed (glibc then aborted on a freed pointer of theirs).
  "LINKER:-z,nodelete")
set_target_properties(Fenwa_LV2 PROPERTIES
  PREFIX "lib"
  OUTPUT_NAME Fenwa
  LIBRARY_OUTPUT_DIRECTORY ${bundle_dir}
  C_VISIBILITY_PRESET hidden
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  # Where the tests and the other build steps find the bundle, as JUCE named it on its targets.
  JUCE_PLUGIN_ARTEFACT_FILE ${bundle_dir})
# The editor for GTK 3 hosts (LV2Gtk3Descriptors.h): a library of its own in the bundle, linked
# to GTK 3 and to nothing of the plug-in; it reaches the X11 UI of the plug-in's library, loaded
# beside it. Built with the plug-in's library, so that every build of the bundle holds both.
pkg_check_modules(QVR_GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0 x11)
add_library(qvr_lv2_gtk3 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/LV2Gtk3EditorWidget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LV2Gtk3EditorUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LV2HostOptions.cpp)
target_include_directories(qvr_lv2_gtk3 BEFORE PUBLIC ${QVR_LV2_HEADERS})
target_include_directories(qvr_lv2_gtk3 PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(qvr_lv2_gtk3 PUBLIC QVR_LV2_PLUGIN_URI="${QVR_PLUGIN_LV2_URI}")
target_link_libraries(qvr_lv2_gtk3 PUBLIC PkgConfig::QVR_GTK3 PRIVATE qvr_warnings)

add_library(Fenwa_LV2_Gtk3 MODULE ${CMAKE_CURRENT_LIST_DIR}/LV2Gtk3Descriptors.cpp ${CMAKE_CURRENT_LIST_DIR}/LV2Gtk3Entry.cpp)
target_compile_definitions(Fenwa_LV2_Gtk3 PRIVATE
  QVR_LV2_PLUGIN_URI="${QVR_PLUGIN_LV2_URI}" QVR_LV2_PLUGIN_BINARY="$<TARGET_FILE_NAME:Fenwa_LV2>")
target_link_libraries(Fenwa_LV2_Gtk3 PRIVATE qvr_lv2_gtk3 ${CMAKE_DL_LIBS} qvr_warnings)
# Only lv2ui_descriptor leaves the library. It stays loaded once loaded: suil unloads a UI's
# library with each UI, and the widget type it registers with GLib lives as long as the process.
target_link_options(Fenwa_LV2_Gtk3 PRIVATE "LINKER:--exclude-libs,ALL" "LINKER:--no-undefined" "LINKER:-z,nodelete")
set_target_properties(Fenwa_LV2_Gtk3 PROPERTIES
  PREFIX "lib"
  OUTPUT_NAME Fenwa_gtk3
  LIBRARY_OUTPUT_DIRECTORY ${bundle_dir}
  C_VISIBILITY_PRESET hidden
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
add_dependencies(Fenwa_LV2 Fenwa_LV2_Gtk3)

# The description is written again whenever the program or the factory presets change.
set(description ${bundle_dir}/manifest.ttl ${bundle_dir}/dsp.ttl ${bundle_dir}/ui.ttl ${bundle_dir}/presets.ttl)
add_custom_command(OUTPUT ${description}
  COMMAND ${CMAKE_COMMAND} -E make_directory "${bundle_dir}"
  COMMAND qvr_lv2_describe "${bundle_dir}" "${QVR_FACTORY_PRESETS_FILE}" "${QVR_MAKER_NAME}" "$<TARGET_FILE_NAME:Fenwa_LV2>" "$<TARGET_FILE_NAME:Fenwa_LV2_Gtk3>"
  DEPENDS qvr_lv2_describe "${QVR_FACTORY_PRESETS_FILE}"
  VERBATIM)
add_custom_target(Fenwa_LV2_description DEPENDS ${description})
add_dependencies(Fenwa_LV2 Fenwa_LV2_description)
