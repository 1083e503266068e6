#!/usr/bin/env bash
# Checks the hardening of drivlet.exe's image: the marks Windows reads from its
# PE header, as a Windows program under Wine reports them, and the stack
# protector called from the program's own functions.
# Arguments: drivlet.exe, the work folder of the Wine prefix, image_flags.exe.
set -uo pipefail

exe=$1
work=$2
image_flags=$3
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
. "$(dirname "$0")/../support/checks.sh"

cp "$exe" "$WINEPREFIX/drive_c/drivlet-image.exe"
cp "$image_flags" "$WINEPREFIX/drive_c/image_flags.exe"
marks=$(cd "$WINEPREFIX/drive_c" && wine 'C:\image_flags.exe' 'C:\drivlet-image.exe')
expected="address randomisation: yes
high-entropy addresses: yes
no execution of data: yes
relocations kept: yes"
check "the PE header's marks: $marks" test "$marks" = "$expected"

guarded=$(x86_64-w64-mingw32-objdump -d --no-show-raw-insn -C "$exe" |
    awk '/^[0-9a-f]+ <.*>:$/ { function_name = $0 }
         /call[ \t].*<__stack_chk_fail/ { print function_name }' |
    grep -c ' <drivlet::')
check "the program's own functions call the stack protector ($guarded do)" test "$guarded" -gt 0

finish_checks
