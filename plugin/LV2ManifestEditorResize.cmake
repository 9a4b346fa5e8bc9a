# Runs after JUCE's helper has written the LV2 bundle's description (cmake -DBUNDLE=<Fenwa.lv2>
# -DUI_URI=<the editor's URI> -P LV2ManifestEditorResize.cmake): states in manifest.ttl whether the
# user may resize the editor's window, which JUCE states only in ui.ttl.
#
# Hosts take that from the manifest and the plug-in's own description, and do not load ui.ttl to
# decide it: Ardour 7 and jalv look for ui:noUserResize (or ui:fixedSize) among the UI's optional
# features, found none and gave the editor a resizable window. A resizable GTK window grows with
# the editor but never shrinks, so after a zoom out the editor sat in a corner of a window still
# sized for the larger scale. Declared here, the window follows the editor both ways.

foreach(variable BUNDLE UI_URI)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "LV2ManifestEditorResize.cmake needs -D${variable}=...")
  endif()
endforeach()

# JUCE writes "lv2:optionalFeature ui:noUserResize ," for an editor that is not resizable and
# "ui:resize" for one that is; the manifest repeats whichever it wrote.
file(READ "${BUNDLE}/ui.ttl" ui)
if(NOT ui MATCHES "lv2:optionalFeature[ \t\r\n]+ui:(noUserResize|resize)[ \t\r\n]*,")
  message(FATAL_ERROR "${BUNDLE}/ui.ttl names neither ui:noUserResize nor ui:resize as an optional feature")
endif()
set(feature "${CMAKE_MATCH_1}")

file(READ "${BUNDLE}/manifest.ttl" manifest)
string(FIND "${manifest}" "<${UI_URI}>" described)
if(described EQUAL -1)
  message(FATAL_ERROR "${BUNDLE}/manifest.ttl does not describe the editor <${UI_URI}>")
endif()

# Full IRIs, so that the statement does not depend on the prefixes JUCE declares.
set(statement "<${UI_URI}> <http://lv2plug.in/ns/lv2core#optionalFeature> <http://lv2plug.in/ns/extensions/ui#${feature}> .")
string(FIND "${manifest}" "${statement}" present)
if(present EQUAL -1)
  file(APPEND "${BUNDLE}/manifest.ttl"
       "# Whether the user may resize the editor (also in ui.ttl, which hosts do not load to decide it).\n"
       "${statement}\n\n")
endif()
