#!/usr/bin/env bash
# Runs drivlet.exe under Wine on the drives that wine_prefix.sh configured and
# compares its whole output, byte for byte, with what the user must see.
set -uo pipefail

exe=$1
work=$2
pipe_stdout=$3
version_info=$4
version=$5
conout_stdout=$6
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset CLICOLOR CLICOLOR_FORCE NO_COLOR COLORTERM
cp "$exe" "$WINEPREFIX/drive_c/drivlet.exe"
cp "$pipe_stdout" "$WINEPREFIX/drive_c/pipe_stdout.exe"
cp "$version_info" "$WINEPREFIX/drive_c/version_info.exe"
cp "$conout_stdout" "$WINEPREFIX/drive_c/conout_stdout.exe"
cd "$WINEPREFIX/drive_c" || exit 1

E=$'\e'
failures=0
passes=0

# check NAME EXPECTED COMMAND...: the command's standard output must be
# EXPECTED exactly, its standard error empty and its status 0.
check() {
    local name=$1 expected=$2
    shift 2
    local out err status
    out=$("$@" 2>"$work/stderr"; printf x)
    status=$?
    out=${out%x}
    err=$(cat "$work/stderr")
    if [ "$out" == "$expected" ] && [ -z "$err" ] && [ "$status" -eq 0 ]; then
        passes=$((passes + 1))
    else
        failures=$((failures + 1))
        echo "FAILED: $name (status $status)"
        [ -z "$err" ] || echo "standard error: $err"
        diff <(printf '%s' "$expected" | od -c) <(printf '%s' "$out" | od -c) | head -20
    fi
}

table_plain="Drive  Volume Label         Type       File Sys   Serial    
------------------------------------------------------------
C:\\    System               Fixed      NTFS       1A2B:3C4D 
D:\\    MyCD                 CD-ROM     CDFS       0BAD:F00D 
E:\\    Share                Network    NTFS       1234:5678 
F:\\    Floppy               Removable  NTFS       0000:ABCD 
G:\\    <No Label>           Fixed      NTFS       4700:0000 
H:\\    Données de sauveg... Fixed      NTFS       00AB:12CD 
"
check "table, colour off" "$table_plain" wine 'C:\drivlet.exe' -nc
check "table into a pipe" "$table_plain" wine 'C:\drivlet.exe'

row() {  # colour, drive, label cell, type cell, file-system cell, serial cell
    printf '%s[%sm%s%s[0m %s[%sm%s%s[0m %s[%sm%s%s[0m %s[%sm%s%s[0m %s[%sm%s%s[0m\n' \
        "$E" "$1" "$2" "$E" "$E" "$1" "$3" "$E" "$E" "$1" "$4" "$E" \
        "$E" "$1" "$5" "$E" "$E" "$1" "$6" "$E"
}
table_colour="Drive  Volume Label         Type       File Sys   Serial    
------------------------------------------------------------
$(row 32 'C:\   ' 'System              ' 'Fixed     ' 'NTFS      ' '1A2B:3C4D ')
$(row 37 'D:\   ' 'MyCD                ' 'CD-ROM    ' 'CDFS      ' '0BAD:F00D ')
$(row 33 'E:\   ' 'Share               ' 'Network   ' 'NTFS      ' '1234:5678 ')
$(row 34 'F:\   ' 'Floppy              ' 'Removable ' 'NTFS      ' '0000:ABCD ')
$(row 32 'G:\   ' '<No Label>          ' 'Fixed     ' 'NTFS      ' '4700:0000 ')
$(row 32 'H:\   ' 'Données de sauveg...' 'Fixed     ' 'NTFS      ' '00AB:12CD ')
"
check "table, colour forced" "$table_colour" env CLICOLOR_FORCE=1 wine 'C:\drivlet.exe'

verbose_plain="Windows Drive Information
========================

Drive: C:\\
  Type: Fixed
  Volume Label: System
  File System: NTFS
  Serial Number: 1A2B:3C4D
  Max Component Length: 255
  File System Flags: Case Preserved, Persistent ACLs

Drive: D:\\
  Type: CD-ROM
  Volume Label: MyCD
  File System: CDFS
  Serial Number: 0BAD:F00D
  Max Component Length: 221
  File System Flags: Read-Only Volume

Drive: E:\\
  Type: Network
  Volume Label: Share
  File System: NTFS
  Serial Number: 1234:5678
  Max Component Length: 255
  File System Flags: Case Preserved, Persistent ACLs

Drive: F:\\
  Type: Removable
  Volume Label: Floppy
  File System: NTFS
  Serial Number: 0000:ABCD
  Max Component Length: 255
  File System Flags: Case Preserved, Persistent ACLs

Drive: G:\\
  Type: Fixed
  Volume Label: <No Label>
  File System: NTFS
  Serial Number: 4700:0000
  Max Component Length: 255
  File System Flags: Case Preserved, Persistent ACLs

Drive: H:\\
  Type: Fixed
  Volume Label: Données de sauvegarde
  File System: NTFS
  Serial Number: 00AB:12CD
  Max Component Length: 255
  File System Flags: Case Preserved, Persistent ACLs
"
check "verbose, colour off" "$verbose_plain" wine 'C:\drivlet.exe' -v --no-color
check "verbose, switches reversed" "$verbose_plain" wine 'C:\drivlet.exe' --no-color -v

field() {  # indent, colour, label, value
    printf '%s%s[1;%sm%s%s[0m: %s[%sm%s%s[0m\n' "$1" "$E" "$2" "$3" "$E" "$E" "$2" "$4" "$E"
}
block() {  # colour, drive, type, label, file system, serial, length, flags
    printf '\n'
    field '' "$1" Drive "$2"
    field '  ' "$1" Type "$3"
    field '  ' "$1" 'Volume Label' "$4"
    field '  ' "$1" 'File System' "$5"
    field '  ' "$1" 'Serial Number' "$6"
    field '  ' "$1" 'Max Component Length' "$7"
    field '  ' "$1" 'File System Flags' "$8"
}
ntfs_flags='Case Preserved, Persistent ACLs'
verbose_colour="Windows Drive Information
========================
$(block 32 'C:\' Fixed System NTFS 1A2B:3C4D 255 "$ntfs_flags")
$(block 37 'D:\' CD-ROM MyCD CDFS 0BAD:F00D 221 'Read-Only Volume')
$(block 33 'E:\' Network Share NTFS 1234:5678 255 "$ntfs_flags")
$(block 34 'F:\' Removable Floppy NTFS 0000:ABCD 255 "$ntfs_flags")
$(block 32 'G:\' Fixed '<No Label>' NTFS 4700:0000 255 "$ntfs_flags")
$(block 32 'H:\' Fixed 'Données de sauvegarde' NTFS 00AB:12CD 255 "$ntfs_flags")
"
check "verbose, colour forced" "$verbose_colour" env CLICOLOR_FORCE=1 wine 'C:\drivlet.exe' -v

help_plain="Drivlet 1.0.0                          Logical drive and volume report
----------------------------------------------------------------------

USAGE:
    C:\\drivlet.exe [OPTIONS]

OPTIONS:
    -v, --verbose        Display detailed information for each drive
    --no-color, -nc      Disable colored output
    -?, -h, --help       Show this help message

DESCRIPTION:
    Displays information about all connected drives on the system.
    By default, shows a compact table with drive letter, volume label,
    drive type, file system, and volume serial number.

COLOR CODING:
    ■  Fixed drives (hard disks)
    ■  Removable drives (USB, SD cards)
    ■  CD-ROM/DVD drives
    ■  Network drives
    ■  RAM disks
    ■  Unknown/Error/Not Ready

EXAMPLES:
    Drivlet                # Show compact table with colors
    Drivlet -v             # Show detailed information
    Drivlet --no-color     # Show compact table without colors
    Drivlet -v --no-color  # Show detailed info without colors
"
check "help" "$help_plain" wine 'C:\drivlet.exe' -h
check "help after other switches" "$help_plain" wine 'C:\drivlet.exe' -v --help -nc
check "ignored arguments" "$table_plain" wine 'C:\drivlet.exe' -V /? -vh --verbose=1 verbose

# At a terminal the console path runs (GetConsoleMode, WriteConsoleW), and the
# terminal test alone turns colour on.
console=$(script -qec "wine 'C:\\drivlet.exe'" /dev/null 2>&1)
if [[ $console == *"${E}[32mC:\\   ${E}[0m"* && $console == *"Données de sauveg..."* ]]; then
    passes=$((passes + 1))
else
    failures=$((failures + 1))
    echo "FAILED: console output in colour"
    printf '%s\n' "$console" | od -c | head -20
fi

# A console opened for writing only (`drivlet > CON`, or such a handle from a
# parent) has no mode to read: it still gets its text as characters, not as
# UTF-8 bytes shown in the console's code page, and no colour.
write_only=$(timeout 60 script -qec "wine 'C:\\conout_stdout.exe' 'C:\\drivlet.exe'" /dev/null 2>&1)
write_only_help=$(timeout 60 script -qec "wine 'C:\\conout_stdout.exe' 'C:\\drivlet.exe -h'" /dev/null 2>&1)
into_con=$(timeout 60 script -qec "wine cmd /c 'C:\\drivlet.exe > CON'" /dev/null 2>&1)
for name in write_only write_only_help into_con; do
    case $name in
        write_only_help) expected="■  Fixed drives (hard disks)" ;;
        *) expected="H:\\    Données de sauve" ;;
    esac
    if [[ ${!name} == *"$expected"* && ${!name} != *"${E}[32m"* ]]; then
        passes=$((passes + 1))
    else
        failures=$((failures + 1))
        echo "FAILED: $name"
        printf '%s\n' "${!name}" | od -c | head -20
    fi
done

# Only a double-click waits for a key: never a run from a terminal, nor one
# whose console a parent shares.
for command in "wine 'C:\\drivlet.exe' -nc" "wine cmd /c 'C:\\drivlet.exe -nc'"; do
    started=$(timeout 60 script -qec "$command" /dev/null 2>&1)
    status=$?
    if [ "$status" -eq 0 ] && [[ $started == *"H:\\    Données de sauve"* ]] &&
        [[ $started != *"Press any key"* ]]; then
        passes=$((passes + 1))
    else
        failures=$((failures + 1))
        echo "FAILED: $command waited (status $status)"
    fi
done

# A file gets no colour.
wine 'C:\drivlet.exe' >"$work/table.txt" 2>"$work/stderr"
if [ "$(cat "$work/table.txt"; printf x)" == "${table_plain}x" ] && [ ! -s "$work/stderr" ]; then
    passes=$((passes + 1))
else
    failures=$((failures + 1))
    echo "FAILED: table into a file"
    od -c "$work/table.txt" | head -10
fi

# MSYS and Cygwin terminals are named pipes: their pty names turn colour on,
# and near misses do not.
for name in msys-1888ae32e00d56aa-pty0-to-master cygwin-e022582115c10879-pty4-from-master \
    msys-pty; do
    check "pipe named $name" "$table_colour" wine 'C:\pipe_stdout.exe' "$name" 'C:\drivlet.exe'
done
for name in msys-1888ae32e00d56aa-pipe xmsys-pty cygwin- plain-pty0; do
    check "pipe named $name" "$table_plain" wine 'C:\pipe_stdout.exe' "$name" 'C:\drivlet.exe'
done

# A reader that leaves early ends the program quietly.
wine 'C:\drivlet.exe' -v 2>"$work/stderr" | :
closed_err=$(cat "$work/stderr")
if [ -z "$closed_err" ]; then
    passes=$((passes + 1))
else
    failures=$((failures + 1))
    echo "FAILED: closed pipe: $closed_err"
fi

# The version resource that Windows shows in the file's properties.
check "version resource" "$version.0
$version
$version
Drivlet
drivlet.exe
Copyright (c) 2026 Drivlet. Released under the MIT License.
manifest: asInvoker, version $version.0, 4 supported systems
" wine 'C:\version_info.exe' 'C:\drivlet.exe'

# A statically linked console program: it imports system DLLs only (ADVAPI32
# gives the stack protector's runtime its random guard).
imports=$(x86_64-w64-mingw32-objdump -p drivlet.exe | sed -n 's/^.*DLL Name: //p' | tr 'a-z' 'A-Z' | sort | tr '\n' ' ')
subsystem=$(x86_64-w64-mingw32-objdump -p drivlet.exe | grep -c 'Subsystem.*Windows CUI')
if [ "$imports" = "ADVAPI32.DLL KERNEL32.DLL MSVCRT.DLL SHELL32.DLL " ] && [ "$subsystem" -eq 1 ]; then
    passes=$((passes + 1))
else
    failures=$((failures + 1))
    echo "FAILED: imports '$imports', console subsystem $subsystem"
fi

# Labels in every script: however many columns their characters take, the
# Type column starts at column 28; invisible characters show as U+FFFD. Drive
# G lends its label file for the while; its other cells stay as they are.
cp "$(dirname "$pipe_stdout")/start_named.exe" "$WINEPREFIX/drive_c/start_named.exe"
fffd=$'\xef\xbf\xbd'
g_label=$work/drives/g/.windows-label
g_plain_row="G:\\    <No Label>           Fixed      NTFS       4700:0000 "
g_colour_row=$(row 32 'G:\   ' '<No Label>          ' 'Fixed     ' 'NTFS      ' '4700:0000 ')
script_label() {  # name, label as written to the file, its 20-column cell
    printf '%s\n' "$2" >"$g_label"
    # The mount manager reads a label once per session: let this one end.
    wineserver -w
    check "label: $1, colour off" \
        "${table_plain/"$g_plain_row"/"G:\\    $3 Fixed      NTFS       4700:0000 "}" \
        wine 'C:\drivlet.exe' -nc
    check "label: $1, colour forced" \
        "${table_colour/"$g_colour_row"/"$(row 32 'G:\   ' "$3" 'Fixed     ' 'NTFS      ' '4700:0000 ')"}" \
        env CLICOLOR_FORCE=1 wine 'C:\drivlet.exe'
}
script_label japanese '日本語ラベル' '日本語ラベル        '
script_label japanese_cut '日本語のボリュームラベル' '日本語のボリュー... '
script_label hangul_cut '한국어 볼륨 레이블 이름' '한국어 볼륨 레이... '
script_label fullwidth 'ＡＢＣ ｄｉｓｋ' 'ＡＢＣ ｄｉｓｋ     '
script_label two_emoji '💾💿' '💾💿                '
script_label combining_accents $'e\xcc\x81te\xcc\x81 cafe\xcc\x81' $'e\xcc\x81te\xcc\x81 cafe\xcc\x81            '
script_label word_joiners $'\xe2\x81\xa0\xe2\x81\xa0\xe2\x81\xa0\xe2\x81\xa0\xe2\x81\xa0\xe2\x81\xa0X' \
    "$fffd$fffd$fffd$fffd$fffd${fffd}X             "
# Characters that draw nothing take no column: zero-width non-joiners, a
# Hangul filler after its consonant, interlinear annotation, a musical beam.
zwnj=$'\xe2\x80\x8c'
zwnj19=$zwnj$zwnj$zwnj$zwnj$zwnj$zwnj$zwnj$zwnj$zwnj$zwnj$zwnj$zwnj$zwnj$zwnj$zwnj$zwnj$zwnj$zwnj$zwnj
script_label zero_width_non_joiners "A$zwnj19" "A$zwnj19                   "
jamo_and_format=$'\xe1\x84\x80\xe1\x85\xa0\xef\xbf\xb9X\xef\xbf\xbaY\xef\xbf\xbb\xf0\x9d\x85\xb3Z'
script_label jamo_and_format_characters "$jamo_and_format" "$jamo_and_format               "
rm -f "$g_label"
wineserver -w

# Started under a name holding escape sequences, a bell and a right-to-left
# override, the usage line shows each replaced.
check "help under a hostile program name" \
    "${help_plain/"C:\\drivlet.exe"/"$fffd]0;owned$fffd$fffd[2Jdriv${fffd}let"}" \
    wine 'C:\start_named.exe' 'C:\drivlet.exe' -h

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
