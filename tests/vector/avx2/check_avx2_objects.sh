#!/usr/bin/env bash
# Checks the object code of the AVX2+FMA and AVX-512F back-ends (QVRAVX2FMA.cpp.o, QVRAVX512F.cpp.o):
#  1. QVRAVX2FMA contains no EVEX-encoded instruction and no 512-bit or opmask register: it must
#     run on processors without AVX-512;
#  2. QVRAVX512F uses AVX-512 Foundation only: no EVEX instruction on XMM or YMM vectors other than
#     a scalar one (those need VL) and no instruction of the DQ or BW extensions (a list of their
#     mnemonics, the mask-register forms on bytes, doublewords and quadwords, and EVEX bit
#     operations on floats); and it does use 512-bit registers;
#  3. completeness: each object defines all 151 operations of its class and refers to no other
#     back-end class, so no slot forwards to a stand-in.
# Usage: check_avx2_objects.sh <object files...> (the other objects are ignored)
set -euo pipefail
status=0
fail() { echo "FAIL: $*"; status=1; }

# Prints "mnemonic<TAB>operands<TAB>evex" for every instruction of an object.
instructions() {
  objdump -d --insn-width=16 "$1" | awk -F'\t' '
    NF >= 3 && $1 ~ /^ *[0-9a-f]+:$/ {
      n = split($2, bytes, " ")
      evex = 0
      for (i = 1; i <= n; ++i) {
        b = bytes[i]
        if (b ~ /^(26|2e|36|3e|64|65|66|67|f0|f2|f3)$/) continue
        if (b == "62") evex = 1
        break
      }
      split($3, parts, " ")
      mnemonic = parts[1]
      operands = substr($3, length(mnemonic) + 2)
      print mnemonic "\t" operands "\t" evex
    }'
}

check_avx2() {
  local obj="$1" evex wide
  evex="$(instructions "$obj" | awk -F'\t' '$3 == 1' | head -5)"
  [ -z "$evex" ] || fail "$(basename "$obj") has EVEX-encoded instructions:"$'\n'"$evex"
  wide="$(instructions "$obj" | awk -F'\t' '$2 ~ /%zmm|%k[0-7]/' | head -5)"
  [ -z "$wide" ] || fail "$(basename "$obj") uses 512-bit or opmask registers:"$'\n'"$wide"
}

# DQ and BW mnemonics (VEX or EVEX) that AVX-512 Foundation alone does not have.
dq_bw='^(k(add|and|andn|mov|not|or|ortest|shiftl|shiftr|test|xnor|xor)[bdq]|kaddw|ktestw|kunpck(wd|dq)'\
'|vpmovm2[bwdq]|vpmov[bwdq]2m|vfpclass(ps|pd|ss|sd)|vrange(ps|pd|ss|sd)|vreduce(ps|pd|ss|sd)'\
'|vcvtt?(ps|pd)2u?qq|vcvtu?qq2(ps|pd)|vpmullq|vextract[fi](32x8|64x2)|vinsert[fi](32x8|64x2)'\
'|vbroadcast[fi](32x8|64x2|32x2)|vmovdqu(8|16)|vpermw|vps(ll|rl|ra)vw|vpmov(s|us)?wb|vdbpsadbw'\
'|vpcmpu?[bw]|vptestn?m[bw]|vpblendm[bw]|vpermt2w|vpermi2w)$'
# Bit operations on floats: EVEX forms are DQ (Foundation has only the integer ones).
float_bits='^(vandps|vandpd|vandnps|vandnpd|vorps|vorpd|vxorps|vxorpd)$'
# Byte and word element operations: EVEX forms are BW.
byte_word='^vp((add|sub|adds|subs|addus|subus|avg|cmpeq|cmpgt|maxs|maxu|mins|minu|abs|broadcast|extr|insr)[bw]'\
'|mullw|mulhw|mulhuw|mulhrsw|maddwd|maddubsw|shufb|sllw|srlw|sraw|unpck[lh](bw|wd)|packsswb|packssdw'\
'|packuswb|packusdw|sadbw|alignr|slldq|srldq)$'
# Scalar EVEX instructions are Foundation whatever their register: ...ss, ...sd, conversions to
# and from general registers, moves of one element, and the insertion or extraction of one float
# (vinsertps, vextractps; the integer pinsr/pextr forms are DQ or BW).
scalar='(ss|sd)[lq]?$|2u?si[lq]?$|^vmov[dq]$|^v(insert|extract)ps$'

check_avx512() {
  local obj="$1" found
  found="$(instructions "$obj" | awk -F'\t' -v re="$dq_bw" '$1 ~ re' | head -5)"
  [ -z "$found" ] || fail "$(basename "$obj") has DQ or BW instructions:"$'\n'"$found"
  found="$(instructions "$obj" | awk -F'\t' -v fb="$float_bits" -v bw="$byte_word" '$3 == 1 && ($1 ~ fb || $1 ~ bw)' | head -5)"
  [ -z "$found" ] || fail "$(basename "$obj") has EVEX forms of DQ or BW operations:"$'\n'"$found"
  found="$(instructions "$obj" | awk -F'\t' -v sc="$scalar" \
             '$3 == 1 && $2 !~ /%zmm/ && $2 ~ /%[xy]mm/ && $1 !~ sc' | head -5)"
  [ -z "$found" ] || fail "$(basename "$obj") has EVEX instructions on XMM/YMM vectors (VL):"$'\n'"$found"
  [ "$(instructions "$obj" | awk -F'\t' '$2 ~ /%zmm/' | wc -l)" -gt 0 ] || fail "$(basename "$obj") uses no 512-bit register"
}

check_complete() {
  local obj="$1" cls="$2" count others
  count="$(nm -C --defined-only "$obj" | awk '$2 == "T"' | grep -c " ${cls}::.*) const$" || true)"
  [ "$count" -eq 151 ] || fail "$(basename "$obj") defines $count of the 151 operations of $cls"
  others="$(nm -C -u "$obj" | grep -E '(QVRSSE41|QVRAVX|QVRAVXFMA|QVRAVX2FMA|QVRAVX512F)::' | grep -v " ${cls}::" | head -5 || true)"
  [ -z "$others" ] || fail "$(basename "$obj") calls another back-end (a stand-in):"$'\n'"$others"
}

seen=0
for obj in "$@"; do
  case "$(basename "$obj")" in
    QVRAVX2FMA.cpp.o) check_avx2 "$obj"; check_complete "$obj" QVRAVX2FMA; seen=$((seen + 1)) ;;
    QVRAVX512F.cpp.o) check_avx512 "$obj"; check_complete "$obj" QVRAVX512F; seen=$((seen + 1)) ;;
  esac
done
[ "$seen" -eq 2 ] || fail "expected the objects of QVRAVX2FMA and QVRAVX512F, found $seen"
[ "$status" -eq 0 ] && echo "AVX2+FMA and AVX-512F objects: instruction sets as built, every operation their own"
exit "$status"
