#!/usr/bin/env bash
# Installs every Debian 12 package that the build, the tests and the plug-in need.
# Idempotent: does nothing when all of them are present.
set -euo pipefail

packages=(
  # toolchain
  cmake ninja-build g++ pkg-config ccache git
  # tests and benchmarks; clang and its sanitizer runtimes for the fuzz targets
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth libsoxr-dev
  clang libclang-rt-14-dev
  # a comma-decimal locale for the tests of locale-independent number texts
  locales
  # the editor's end-to-end test drives the pointer through the X test extension; the window
  # tests see each frame reach the window through the damage extension
  libxtst-dev libxdamage-dev
  # the end-to-end test of a fractional desktop scale sets it where JUCE reads it (dconf)
  dconf-cli
  # JUCE and what it links
  juce-modules-source libgl-dev libgl1-mesa-dri
  # X requests of the editor's own whose errors must come back to it (XCB), not to a host's handler
  libx11-xcb-dev libxcb1-dev libxcb-icccm4-dev
  # libraries of our own code
  nlohmann-json3-dev zlib1g-dev libfftw3-dev libpugixml-dev
  # drawing and text layer
  libcairo2-dev libfreetype-dev libharfbuzz-dev libicu-dev libfontconfig-dev
  fonts-dejavu-core
  # Korean, Japanese and Chinese glyphs for the language menu's own names of those languages
  # and for the labels of the translations overlay (the resource generator draws them)
  fonts-wqy-microhei
  # resource generator (fonts, drawing data, pictures)
  python3-fonttools python3-cairo python3-numpy libharfbuzz-bin fonts-inter-variable fonts-noto-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
