#!/usr/bin/env bash
# Measures drivlet.exe under Wine with k drives that do not answer (FUSE mounts
# whose statfs answers only after 4 seconds, each in a private mount
# namespace), at the first letters and at the last: the time until the whole
# table is written and until the process has ended. Prints a Markdown section.
#
#   dead_drives_wine.sh DRIVLET_EXE FUSE_STUB WORK [RUNS]
#
# Both times count from the heading, which is written before the drive mask is
# read, so Wine's own start-up (which may wait too) is not in them. Wine's one
# server thread waits for each slow statfs in turn, and a process only finishes
# ending once those waits are over. Every run gets a fresh Wine.
set -uo pipefail

# How long a dead drive takes to answer statfs, in seconds.
delay=4

if [ "${1:-}" = --inside ]; then
    work=$2
    lines=$3
    export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    # Every process of this prefix, by its id, killed outright: asked politely,
    # Wine's server would first finish its waits for the slow drives.
    end_wine() {
        local process
        for process in /proc/[0-9]*; do
            if tr '\0' '\n' 2>/dev/null <"$process/environ" | grep -qx "WINEPREFIX=$WINEPREFIX"; then
                kill -9 "${process#/proc/}" 2>/dev/null
            fi
        done
    }
    trap end_wine EXIT
    cd "$WINEPREFIX/drive_c" || exit 1
    # The standard output reaches its end when the process has ended.
    wine 'C:\drivlet.exe' -nc 2>/dev/null | {
        read_lines=0
        while IFS= read -r _; do
            read_lines=$((read_lines + 1))
            if [ "$read_lines" -eq 1 ]; then
                start=$(date +%s%N)
            elif [ "$read_lines" -eq "$lines" ]; then
                echo $((($(date +%s%N) - start) / 1000000)) >"$work/table_ms"
            fi
        done
        # Not when the end was Wine's being killed.
        [ -z "${start:-}" ] || [ -e "$work/gave_up" ] ||
            echo $((($(date +%s%N) - start) / 1000000)) >"$work/end_ms"
    } &
    reader=$!
    # Within the FUSE stub's minute.
    for ((tenth = 0; tenth < 500; tenth++)); do
        kill -0 "$reader" 2>/dev/null || exit 0
        sleep 0.1
    done
    touch "$work/gave_up"
    exit 0
fi

exe=$1
fuse_stub=$2
work=$3
runs=${4:-3}
here=$(cd "$(dirname "$0")" && pwd)
first=(a b d e)
last=(z y x w)

bash "$here/../tests/e2e/wine_prefix.sh" "$work" >/dev/null 2>&1 || {
    echo "dead_drives_wine: no Wine prefix" >&2
    exit 1
}
cp "$exe" "$work/prefix/drive_c/drivlet.exe"
# The suite's drives D: to H: move to P: to T:, so that four dead drives can
# come before all of them but C:, which Windows runs from.
registry=$work/prefix/system.reg
for move in d:p e:q f:r g:s h:t; do
    mv "$work/prefix/dosdevices/${move%:*}:" "$work/prefix/dosdevices/${move#*:}:"
    sed -i "s/^\"${move%:*}:\"=/\"${move#*:}:\"=/" "$registry"
done
# Every dead letter is a network drive in the registry; it exists only while
# linked.
source "$here/../tests/e2e/wine_drives.sh"
for letter in "${first[@]}" "${last[@]}"; do
    mkdir -p "$work/dead/$letter"
    add_network_drive "$registry" "$letter" || exit 1
done

echo "## Windows: drives that do not answer (under Wine)"
echo
echo "Times from the heading of \`drivlet.exe -nc\` (written before the drive mask is read) to its"
echo "last row and to the process's end, with k network drives whose file system answers only after"
echo "$delay s, at the first letters (ahead of every other drive but C:) or at the last (median of"
echo "$runs runs, each with a fresh Wine). One query budget of 2 s for every k, wherever the drives"
echo "are; under Wine the process ends once Wine's own server has finished waiting for each drive."
echo
echo "| dead drives k | letters | table written after (ms) | process ended after (ms) |"
echo "|---:|---|---:|---:|"
median() {
    printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"
}
for k in 0 1 2 4; do
    for place in first last; do
        [ "$k" -gt 0 ] || [ "$place" = first ] || continue
        rm -f "$work/prefix/dosdevices/"[abdewxyz]:
        declare -n letters=$place
        # The heading, the rule, the suite's six drives and the dead ones.
        command=(/bin/bash "$0" --inside "$work" $((8 + k)))
        shown=()
        for ((i = 0; i < k; i++)); do
            letter=${letters[$i]}
            shown+=("${letter^^}:")
            ln -sfn "$work/dead/$letter" "$work/prefix/dosdevices/$letter:"
            command=("$fuse_stub" "late:$delay" "$work/dead/$letter" dead -- "${command[@]}")
        done
        tables=()
        ends=()
        for ((run = 0; run < runs; run++)); do
            WINEPREFIX=$work/prefix wineserver -k 2>/dev/null
            rm -f "$work/table_ms" "$work/end_ms" "$work/gave_up"
            "${command[@]}" >/dev/null 2>&1
            tables+=("$(cat "$work/table_ms" 2>/dev/null || echo 999999)")
            ends+=("$(cat "$work/end_ms" 2>/dev/null || echo 999999)")
        done
        sorted=none
        [ "$k" -eq 0 ] || sorted=$(printf '%s\n' "${shown[@]}" | sort | paste -sd ' ')
        echo "| $k | $sorted | $(median "${tables[@]}") | $(median "${ends[@]}") |"
        unset -n letters
    done
done
