# The fonts the test programs may see.
#
# Text that the editor's own fonts cannot show falls back to whatever fontconfig offers, so a test
# that measures or draws such text would change its verdict with the fonts a machine happens to
# have (a desktop with ghostscript has the URW fonts, and "Times" becomes Nimbus Roman there).
# The tests therefore run with a fontconfig configuration of their own: the system's rules, but
# only the font files of the packages scripts/setup.sh installs. Every other file is rejected by
# its path, also where another package installs into the same folder (fonts-dejavu-extra beside
# fonts-dejavu-core, fonts-noto-cjk beside fonts-noto-core). The editor's own fonts are read from
# their files, never through fontconfig, so they need no entry.
#
# Sets QVR_TEST_FONTCONFIG_FILE to the written configuration and QVR_TEST_FONT_PACKAGES to the
# packages whose fonts it lists.

set(setup_script "${PROJECT_SOURCE_DIR}/scripts/setup.sh")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${setup_script}")

# The font packages are the words starting "fonts-" in the script's package list.
file(STRINGS "${setup_script}" setup_lines)
set(font_packages "")
foreach(line IN LISTS setup_lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(REGEX MATCHALL "(^|[ \t(])fonts-[a-z0-9.+-]+" words "${line}")
  foreach(word IN LISTS words)
    string(REGEX REPLACE "^[ \t(]" "" word "${word}")
    list(APPEND font_packages "${word}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES font_packages)
set(QVR_TEST_FONT_PACKAGES ${font_packages})

set(accepted_paths "")
foreach(package IN LISTS font_packages)
  execute_process(COMMAND dpkg-query -L "${package}"
    OUTPUT_VARIABLE listed ERROR_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(WARNING "${package} is not installed (scripts/setup.sh installs it); "
                    "the tests will not see its fonts")
    continue()
  endif()
  string(REPLACE "\n" ";" listed "${listed}")
  foreach(path IN LISTS listed)
    if(path MATCHES "\\.(ttf|otf|ttc|otc|pfb|pfa|woff|woff2)$")
      list(APPEND accepted_paths "${path}")
      # fontconfig applies the same rules to the folders it descends into.
      get_filename_component(folder "${path}" DIRECTORY)
      while(NOT folder STREQUAL "/" AND NOT folder STREQUAL "")
        list(APPEND accepted_paths "${folder}")
        get_filename_component(folder "${folder}" DIRECTORY)
      endwhile()
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES accepted_paths)
list(SORT accepted_paths)
set(accepted "")
foreach(path IN LISTS accepted_paths)
  string(APPEND accepted "      <glob>${path}</glob>\n")
endforeach()

set(QVR_TEST_FONTCONFIG_FILE "${CMAKE_BINARY_DIR}/test-fonts/fonts.conf")
file(CONFIGURE OUTPUT "${QVR_TEST_FONTCONFIG_FILE}" @ONLY CONTENT [=[<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<!-- Written by tests/TestFonts.cmake: the system's configuration, with the fonts of the packages
     scripts/setup.sh installs and no others. -->
<fontconfig>
  <include ignore_missing="no">/etc/fonts/fonts.conf</include>
  <selectfont>
    <acceptfont>
@accepted@    </acceptfont>
    <rejectfont>
      <glob>*</glob>
    </rejectfont>
  </selectfont>
</fontconfig>
]=])
