#!/usr/bin/env bash
# Runs drivlet.exe under Wine with drives whose file system answers statfs
# only after some seconds (FUSE mounts in a private mount namespace, which no
# other process ever sees): L: after every healthy drive, B: ahead of all of
# them, and B: with Q:. Each time the whole table must be written within the
# query budget plus Wine's own start-up, with the slow drives not ready.
#
# Under Wine one server thread answers every process's calls and itself waits
# for the slow statfs, so the other drives may show not ready too, and the
# process only finishes ending once that wait is over: only the bound on the
# table can be shown here. A slow drive ahead of the others shows whether the
# helper threads were all there before the first drive was asked: a thread
# made after that waits behind the slow drive too, most of all while a cold
# Wine starts its services: every run starts with a Wine of its own, and
# Wine's start-up is the time to the heading, which is written before the
# drive mask is read.
set -uo pipefail

if [ "${1:-}" = --inside ]; then
    # In the mount namespace, with the slow drives mounted: a Wine of this
    # prefix's own, started afresh.
    work=$2
    export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    trap 'wineserver -k 2>/dev/null' EXIT
    cd "$WINEPREFIX/drive_c" || exit 1
    start=$(date +%s%N)
    # Through cmd.exe, which passes on the status Windows gives drivlet: the
    # status of Wine's own process is not that when Wine's server had to end
    # it for a thread still inside a system call to the slow drive.
    { wine cmd /c 'C:\drivlet.exe' -nc 2>"$work/stderr"; echo $? >"$work/status"; } |
        while IFS= read -r line; do
            printf '%s %s\n' $((($(date +%s%N) - start) / 1000000)) "$line"
        done >"$work/stamped"
    exit 0
fi

exe=$1
fixture=$2
fuse_stub=$3
budget_ms=2000
slack_ms=1500
work=$fixture/slow-drive
rm -rf "$work"

# A prefix of the test's own, made from the suite's, with the slow letters
# added as network drives, each present only while linked.
source "$(dirname "$0")/wine_drives.sh"
copy_prefix "$fixture/prefix" "$work/prefix" "$exe"
for letter in b l q; do
    mkdir -p "$work/$letter"
    add_network_drive "$work/prefix/system.reg" "$letter" ||
        { echo "FAILED: no $letter: in the registry"; exit 1; }
done

failures=0
fail() {
    failures=$((failures + 1))
    echo "FAILED: $1"
}

# Each drive shows as it does on a healthy run, or not ready: with its own
# type, or Unknown when its type did not come back in time either.
declare -A healthy=(
    [C]='System               Fixed      NTFS       1A2B:3C4D '
    [D]='MyCD                 CD-ROM     CDFS       0BAD:F00D '
    [E]='Share                Network    NTFS       1234:5678 '
    [F]='Floppy               Removable  NTFS       0000:ABCD '
    [G]='<No Label>           Fixed      NTFS       4700:0000 '
    [H]='Données de sauveg... Fixed      NTFS       00AB:12CD '
)
declare -A type=([C]=Fixed [D]=CD-ROM [E]=Network [F]=Removable [G]=Fixed [H]=Fixed)
not_ready() {  # letter, type name
    printf '%s:\\    <Not Ready>          %-10s <Unknown>  <Unknown> ' "$1" "$2"
}

# One run with the given slow drives (letter:seconds), all of them mounted.
run_with() {
    local name=$1
    shift
    WINEPREFIX=$work/prefix wineserver -k 2>/dev/null
    rm -f "$work/prefix/dosdevices/"[blq]: "$work/stamped" "$work/status" "$work/stderr"
    local command=(/bin/bash "$0" --inside "$work")
    local slow spec letter
    slow=()
    for spec in "$@"; do
        letter=${spec%%:*}
        slow+=("${letter^^}")
        ln -sfn "$work/$letter" "$work/prefix/dosdevices/$letter:"
        command=("$fuse_stub" "late:${spec#*:}" "$work/$letter" lan -- "${command[@]}")
    done
    "${command[@]}"
    local stub_status=$?

    [ "$stub_status" -eq 0 ] || fail "$name: the run in the mount namespace ended with $stub_status"
    [ "$(cat "$work/status" 2>/dev/null)" = 0 ] ||
        fail "$name: drivlet's status: $(cat "$work/status" 2>/dev/null)"
    [ ! -s "$work/stderr" ] || fail "$name: standard error: $(cat "$work/stderr")"

    local lines=() times=() stamped
    while IFS= read -r stamped; do
        times+=("${stamped%% *}")
        lines+=("${stamped#* }")
    done <"$work/stamped"
    local rows=(C D E F G H "${slow[@]}")
    mapfile -t rows < <(printf '%s\n' "${rows[@]}" | sort)
    [ "${#lines[@]}" -eq $((2 + ${#rows[@]})) ] || fail "$name: ${#lines[@]} lines"
    [ "${lines[0]:-}" = "Drive  Volume Label         Type       File Sys   Serial    " ] ||
        fail "$name: header: ${lines[0]:-}"
    [ "${lines[1]:-}" = "------------------------------------------------------------" ] ||
        fail "$name: rule: ${lines[1]:-}"
    local index=2 row
    for letter in "${rows[@]}"; do
        row=${lines[$index]:-}
        if [ -z "${type[$letter]:-}" ]; then
            # Wine names no redirector as a slow drive's device: the type that
            # did not come back is unknown.
            [ "$row" = "$(not_ready "$letter" Unknown)" ] || fail "$name: row $letter: '$row'"
        elif [ "$row" != "$letter:\\    ${healthy[$letter]}" ] &&
            [ "$row" != "$(not_ready "$letter" "${type[$letter]}")" ] &&
            [ "$row" != "$(not_ready "$letter" Unknown)" ]; then
            fail "$name: row $letter: '$row'"
        fi
        index=$((index + 1))
    done

    local startup_ms table_ms bound_ms
    startup_ms=${times[0]:-0}
    table_ms=${times[$((index - 1))]:-999999}
    bound_ms=$((budget_ms + startup_ms + slack_ms))
    echo "$name: table written after $table_ms ms; Wine's start-up $startup_ms ms; bound $bound_ms ms"
    [ "$table_ms" -le "$bound_ms" ] || fail "$name: the table took $table_ms ms, over $bound_ms ms"
}

run_with "L: slow, after every other drive" l:12
run_with "B: slow, ahead of every other drive" b:6
run_with "B: and Q: slow" b:6 q:8

# Nothing of the mounts is left for anyone to see.
! grep -q "$work/" /proc/self/mountinfo || fail "a mount outlived its namespace"

[ "$failures" -eq 0 ] && echo "passed"
[ "$failures" -eq 0 ]
