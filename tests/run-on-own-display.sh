#!/usr/bin/env bash
# Runs one test program on an X server of its own. The GUI test programs run in parallel, and
# those that grab the screen or take the keyboard focus must not see another program's window
# over their own. Xvfb picks a free display number itself (-displayfd), so parallel starts never
# collide. Without Xvfb the program runs as it is (it skips what needs a display).
set -euo pipefail
if ! command -v Xvfb > /dev/null; then
  exec "$@"
fi

numberFile="$(mktemp)"
# QVR_TEST_SCREEN sets another size for the programs whose windows need more room.
Xvfb -displayfd 3 -screen 0 "${QVR_TEST_SCREEN:-1280x1024}x24" -nolisten tcp 3> "$numberFile" > /dev/null 2>&1 &
server=$!
stopServer() {
  kill "$server" 2> /dev/null || true
  wait "$server" 2> /dev/null || true
  rm -f "$numberFile"
}
trap stopServer EXIT

# The server writes its display number once it accepts connections.
for _ in $(seq 1 300); do
  if grep -q '^[0-9][0-9]*$' "$numberFile" 2> /dev/null; then
    break
  fi
  if ! kill -0 "$server" 2> /dev/null; then
    echo "Xvfb did not start" >&2
    exit 1
  fi
  sleep 0.1
done
display="$(head -n 1 "$numberFile")"
if [ -z "$display" ]; then
  echo "Xvfb gave no display number within 30 s" >&2
  exit 1
fi

set +e
DISPLAY=":$display" "$@"
status=$?
set -e
exit "$status"
