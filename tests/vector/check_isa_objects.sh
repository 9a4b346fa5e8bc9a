#!/usr/bin/env bash
# Checks the vector library's objects for code that could run, or be merged, outside its
# instruction set (house style: each ISA in its own translation unit, nothing shared):
#  1. an instruction-set object (QVRSSE41, QVRAVX*) has no static initialiser: that code would
#     run at load on every processor, including one without the instruction set;
#  2. no object defines a weak (mergeable) copy of QVRSIMD's or another back-end class's code:
#     the linker could pick a copy compiled for a wider instruction set.
# Usage: check_isa_objects.sh <object files...>
set -euo pipefail
status=0
for obj in "$@"; do
  name="$(basename "$obj")"
  own="${name%%.*}"   # QVRAVX.cpp.o -> QVRAVX
  case "$own" in
    QVRSSE41|QVRAVX|QVRAVXFMA|QVRAVX2FMA|QVRAVX512F)
      if nm "$obj" | grep -q '_GLOBAL__sub_I'; then
        echo "FAIL: $name has a static initialiser"; status=1
      fi
      ;;
  esac
  # Weak code symbols (W) of the interface or of a back-end class other than the file's own.
  while read -r sym; do
    cls="${sym%%::*}"
    if [ "$cls" != "$own" ]; then
      echo "FAIL: $name carries a weak copy of $sym"; status=1
    fi
  done < <(nm -C "$obj" | awk '$2 == "W" { $1 = ""; $2 = ""; sub(/^  /, ""); print }' \
             | grep -E '^(QVRSIMD|QVRSSE41|QVRAVX|QVRAVXFMA|QVRAVX2FMA|QVRAVX512F)::' || true)
done
[ "$status" -eq 0 ] && echo "vector objects: instruction sets kept apart ($# objects)"
exit "$status"
