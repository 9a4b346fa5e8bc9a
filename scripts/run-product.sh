#!/usr/bin/env bash
# Sets up the machine, builds the plug-in, installs the VST3 bundle into ~/.vst3 and the LV2
# bundle into ~/.lv2 (each with the factory presets inside), then starts the Standalone, which
# opens with the editor, when a display is available; without one it says where the bundles are.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" --target Fenwa_VST3 Fenwa_LV2 Fenwa_Standalone
build="${QVR_BUILD_DIR:-$root/build}"

config="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
artefacts="$build/plugin/Fenwa_artefacts/${config:-Release}"

install_bundle() {
  local bundle="$1" destination="$2"
  mkdir -p "$destination"
  rm -rf "$destination/$(basename "$bundle")"
  cp -R "$bundle" "$destination/"
  echo "Installed $destination/$(basename "$bundle")"
}
install_bundle "$artefacts/VST3/Fenwa.vst3" "$HOME/.vst3"
install_bundle "$artefacts/LV2/Fenwa.lv2" "$HOME/.lv2"

standalone="$artefacts/Standalone/Fenwa"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting the Standalone: $standalone"
  exec "$standalone"
fi
echo "No display: the Standalone is not started. It is $standalone;"
echo "the built bundles are $artefacts/VST3/Fenwa.vst3 and $artefacts/LV2/Fenwa.lv2."
