#!/usr/bin/env bash
# Measures drivlet.exe under Wine with k drives that do not answer (FUSE mounts
# whose statfs answers only after 12 seconds, each in a private mount
# namespace): the time until the whole table is written, against k. Prints a
# Markdown section.
#
#   dead_drives_wine.sh DRIVLET_EXE FUSE_STUB WORK [RUNS]
#
# Wine's one server thread waits for each slow statfs in turn, and a process
# only finishes ending once those waits are over (Wine's own start-up may wait
# too), so the figure is the time from the heading, written before the drive
# mask is read, to the table's last line; every run gets a fresh Wine, ended
# as soon as the table is whole.
set -uo pipefail

if [ "${1:-}" = --inside ]; then
    work=$2
    lines=$3
    export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    # Every process of this prefix, by its id, killed outright: asked politely,
    # Wine's server would first finish its wait for the slow drives.
    end_wine() {
        local process
        for process in /proc/[0-9]*; do
            if tr '\0' '\n' <"$process/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
                kill -9 "${process#/proc/}" 2>/dev/null
            fi
        done
    }
    trap end_wine EXIT
    cd "$WINEPREFIX/drive_c" || exit 1
    # From the heading, written before the drive mask is read, to the last row;
    # Wine is ended as soon as the table is whole.
    wine 'C:\drivlet.exe' -nc 2>/dev/null | {
        read_lines=0
        while IFS= read -r _; do
            read_lines=$((read_lines + 1))
            if [ "$read_lines" -eq 1 ]; then
                start=$(date +%s%N)
            elif [ "$read_lines" -eq "$lines" ]; then
                echo $((($(date +%s%N) - start) / 1000000)) >"$work/table_ms"
                end_wine
                break
            fi
        done
    }
    exit 0
fi

exe=$1
fuse_stub=$2
work=$3
runs=${4:-5}
here=$(cd "$(dirname "$0")" && pwd)
letters=(l m n o)

bash "$here/../tests/e2e/wine_prefix.sh" "$work" >/dev/null 2>&1 || {
    echo "dead_drives_wine: no Wine prefix" >&2
    exit 1
}
cp "$exe" "$work/prefix/drive_c/drivlet.exe"
for letter in "${letters[@]}"; do
    mkdir -p "$work/dead/$letter"
done
# Every letter is a network drive in the registry; it exists only while linked.
for letter in "${letters[@]}"; do
    sed -i '/^\[Software\\\\Wine\\\\Drives\]/{n;a "'"$letter"':"="network"
}' "$work/prefix/system.reg"
done

echo "## Windows: drives that do not answer (under Wine)"
echo
echo "Time from the heading to the last row of \`drivlet.exe -nc\`, with k network drives whose"
echo "file system answers only after 12 s (median of $runs runs, each with a fresh Wine). One query"
echo "budget of 2 s for every k; before these drives were asked on helper threads, one such drive"
echo "cost 24 s under Wine."
echo
echo "| dead drives k | table written after (ms) |"
echo "|---:|---:|"
for k in 0 1 2 4; do
    rm -f "$work/prefix/dosdevices/"[l-o]:
    # The heading, the suite's six drives and the dead ones.
    command=(/bin/bash "$0" --inside "$work" $((8 + k)))
    for ((i = 0; i < k; i++)); do
        ln -sfn "$work/dead/${letters[$i]}" "$work/prefix/dosdevices/${letters[$i]}:"
        command=("$fuse_stub" late "$work/dead/${letters[$i]}" dead -- "${command[@]}")
    done
    times=()
    for ((run = 0; run < runs; run++)); do
        rm -f "$work/table_ms"
        "${command[@]}" >/dev/null 2>&1
        times+=("$(cat "$work/table_ms" 2>/dev/null || echo -1)")
    done
    median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
    echo "| $k | $median |"
done
