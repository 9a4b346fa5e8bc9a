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
  # a failed end-to-end test shows the threads of a program it started that is still running
  gdb
  # the end-to-end test of a fractional desktop scale sets it where JUCE reads it (dconf)
  dconf-cli
  # JUCE and what it links
  juce-modules-source libgl-dev libgl1-mesa-dri
  # X requests of the editor's own whose errors must come back to it (XCB), not to a host's handler;
  # the keyboard extension, whose key events carry the keyboard group the LV2 UI passes on
  libx11-xcb-dev libxcb1-dev libxcb-icccm4-dev libxcb-xkb-dev
  # the LV2 plug-in: the LV2 headers it is written from; Debian's lilv for the test host of our
  # own, and the tools that check the built bundle (lv2info, lv2apply, lv2file; lv2_validate
  # with sordi)
  lv2-dev liblilv-dev lilv-utils lv2file sordi
  # the LV2 editor for GTK 3 hosts (Audacity) embeds the X11 editor in a GTK 3 widget; its
  # tests publish a desktop's scale through XSETTINGS, as GNOME does, with xsettingsd
  libgtk-3-dev xsettingsd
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

# A new machine's automatic updates run apt at boot and may hold its locks for minutes: wait for
# them, up to QVR_APT_LOCK_WAIT seconds in all (20 minutes), rather than fail. apt's own
# DPkg::Lock::Timeout does not cover the lists lock that `apt-get update` takes (apt 2.6), and
# says nothing while it waits under -qq, so a command refused a lock is run again instead.
lock_wait="${QVR_APT_LOCK_WAIT:-1200}"
deadline=$((SECONDS + lock_wait))
apt_log="$(mktemp)"
trap 'rm -f "$apt_log"' EXIT
apt_get() {
  local held said=""
  until "${sudo_cmd[@]}" apt-get "$@" 2>"$apt_log"; do
    held="$(grep -m1 -o 'Could not get lock .*' "$apt_log")" || { cat "$apt_log" >&2; return 1; }
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "setup: apt's lock still held after ${lock_wait} s; giving up. $held" >&2
      return 1
    fi
    [ "$held" = "$said" ] || echo "setup: apt-get $1 waits for apt's lock (at most ${lock_wait} s in all): $held"
    said="$held"
    sleep 5
  done
  cat "$apt_log" >&2
  [ -z "$said" ] || echo "setup: apt-get $1 went on once apt's lock was free"
}
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
