#!/usr/bin/env bash
# Checks the image of a Linux release binary for the hardening a distribution
# gives its own tools, and for any trace of the folders it was built in.
# Arguments: the binary, the source folder it was built from, its build
# folder, and the objdump that disassembles its architecture (default objdump).
# A stripped binary is checked for everything but the stack protector, which
# is told by the names of the functions that call it.
set -uo pipefail

binary=$1
source_dir=$2
build_dir=$3
objdump=${4:-objdump}
. "$(dirname "$0")/../support/checks.sh"

# lacks PATTERN TEXT: the text has no line that matches.
lacks() { ! grep -Eq "$1" <<<"$2"; }

headers=$(readelf -hlW "$binary")
dynamic=$(readelf -dW "$binary")

check "a position-independent executable" grep -q 'Type: *DYN' <<<"$headers"
check "PIE in its dynamic flags" grep -Eq 'FLAGS_1.*\bPIE\b' <<<"$dynamic"
check "no program interpreter: it is static" lacks INTERP "$headers"
check "no shared library needed" lacks NEEDED "$dynamic"
check "symbols bound at start (BIND_NOW)" grep -Eq 'FLAGS.*\bBIND_NOW\b' <<<"$dynamic"
check "a read-only-after-relocation segment (RELRO)" grep -q GNU_RELRO <<<"$headers"
stack=$(grep GNU_STACK <<<"$headers")
check "a non-executable stack" grep -Eq 'RW  *0x' <<<"$stack"
# The linker packs relative relocations for x86-64 alone.
if grep -q 'Machine:.*X86-64' <<<"$headers"; then
    check "packed relative relocations" grep -Eq '\(RELR\)' <<<"$dynamic"
fi

for folder in "$source_dir" "$build_dir"; do
    check "no trace of $folder" bash -c '! grep -qaF -- "$1" "$2"' - "$folder" "$binary"
done

if readelf -SW "$binary" | grep -q '\.symtab'; then
    guarded=$("$objdump" -d --no-show-raw-insn -C "$binary" |
        awk '/^[0-9a-f]+ <.*>:$/ { function_name = $0 }
             /(call|bl)[ \t].*<__stack_chk_fail/ { print function_name }' |
        grep -c ' <drivlet::')
    check "the program's own functions call the stack protector ($guarded do)" \
        test "$guarded" -gt 0
fi

finish_checks
