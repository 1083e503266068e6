#!/usr/bin/env bash
# Creates the Wine prefix that the Windows suites run in, once per test run,
# with drives of the tests' own: folders linked as drive letters, their types
# in the prefix's registry, labels and serials in .windows-label and
# .windows-serial files.
set -euo pipefail

work=$1
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver -k 2>/dev/null || true
rm -rf "$work"
mkdir -p "$work/drives"
wineboot -i >/dev/null 2>&1
wineserver -w

drive() {  # letter, type, label (or -), serial (or -)
    local folder=$work/drives/$1
    mkdir -p "$folder"
    [ "$3" = - ] || printf '%s\n' "$3" >"$folder/.windows-label"
    [ "$4" = - ] || printf '%s\n' "$4" >"$folder/.windows-serial"
    ln -sfn "$folder" "$WINEPREFIX/dosdevices/$1:"
    printf '"%s:"="%s"\n' "$1" "$2" >>"$WINEPREFIX/drive_c/drives.reg"
}

# No Z: drive for the whole Unix file system: the drives are only these.
rm -f "$WINEPREFIX/dosdevices/z:"
printf 'System\n' >"$WINEPREFIX/drive_c/.windows-label"
printf '1A2B3C4D\n' >"$WINEPREFIX/drive_c/.windows-serial"
printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Drives]\n' >"$WINEPREFIX/drive_c/drives.reg"
drive d cdrom MyCD 0BADF00D
drive e network Share 12345678
drive f floppy Floppy 0000ABCD
drive g hd - -
drive h hd 'Données de sauvegarde' 00AB12CD
( cd "$WINEPREFIX/drive_c" && wine regedit 'C:\drives.reg' )
wineserver -w
