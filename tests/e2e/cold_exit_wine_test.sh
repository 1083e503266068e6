#!/usr/bin/env bash
# Runs drivlet.exe under a fresh Wine again and again (its server ended before
# each run) with two drives that answer late, B: and Q: (FUSE mounts in a
# private mount namespace): every run must write its whole table within the
# query budget and end by the drives' delays plus a margin, never hang.
#
#   cold_exit_wine_test.sh DRIVLET_EXE FIXTURE FUSE_STUB RUNS [RESULTS]
#
# RESULTS, when given, gets one line per run: the milliseconds from the
# heading to the table's last row and to the process's end ("hang" when it
# did not end in time). A run that hangs leaves its debugger backtrace in the
# work folder.
set -uo pipefail

# How long each drive takes to answer statfs, in seconds.
delays=(3 5)
letters=(b q)

if [ "${1:-}" = --inside ]; then
    # In the mount namespace, with the drives mounted: one cold run.
    work=$2
    limit_ms=$3
    export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    cd "$WINEPREFIX/drive_c" || exit 1
    start=$(date +%s%N)
    # Through cmd.exe, which passes on the status Windows gives drivlet: the
    # status of Wine's own process is not that when Wine's server had to end
    # it for a thread still inside a system call to a slow drive.
    {
        wine cmd /c 'C:\drivlet.exe' -nc 2>"$work/stderr"
        echo $? >"$work/status"
    } | while IFS= read -r line; do
        printf '%s %s\n' $((($(date +%s%N) - start) / 1000000)) "$line"
    done >"$work/stamped" &
    run=$!
    ended=hang
    while [ $((($(date +%s%N) - start) / 1000000)) -le "$limit_ms" ]; do
        if ! kill -0 "$run" 2>/dev/null; then
            ended=$((($(date +%s%N) - start) / 1000000))
            break
        fi
        sleep 0.05
    done
    echo "$ended" >"$work/ended"
    if [ "$ended" = hang ]; then
        # A debugger from Wine's side would need a thread of its own in the
        # process, which a process stuck in its end cannot start: gdb reads
        # the Unix side, where the wait is.
        for process in /proc/[0-9]*; do
            if tr '\0' '\n' 2>/dev/null <"$process/environ" | grep -qx "WINEPREFIX=$WINEPREFIX" &&
                grep -q 'drivlet\.exe' "$process/cmdline" 2>/dev/null; then
                timeout 60 gdb -p "${process#/proc/}" -batch -ex "thread apply all bt" \
                    >>"$work/backtrace" 2>&1
            fi
        done
    fi
    # Every process of this prefix, by its id: asked politely, Wine's server
    # would first finish its waits for the slow drives.
    for process in /proc/[0-9]*; do
        if tr '\0' '\n' 2>/dev/null <"$process/environ" | grep -qx "WINEPREFIX=$WINEPREFIX"; then
            kill -9 "${process#/proc/}" 2>/dev/null
        fi
    done
    exit 0
fi

exe=$1
fixture=$2
fuse_stub=$3
runs=$4
results=${5:-/dev/null}
budget_ms=2000
slack_ms=1500
# Under Wine one server thread answers every process's calls and itself waits
# for each slow statfs it makes, and a helper thread waits for its own: the
# process ends once those waits are over, at most two for each drive.
end_bound_ms=$((2 * (delays[0] + delays[1]) * 1000 + 4000))
work=$fixture/cold-exit
rm -rf "$work"

# A prefix of the test's own, made from the suite's, with B: and Q: as
# network drives.
source "$(dirname "$0")/wine_drives.sh"
copy_prefix "$fixture/prefix" "$work/prefix" "$exe"
command=(/bin/bash "$0" --inside "$work" $((end_bound_ms + 5000)))
for i in "${!letters[@]}"; do
    letter=${letters[$i]}
    mkdir -p "$work/$letter"
    ln -sfn "$work/$letter" "$work/prefix/dosdevices/$letter:"
    add_network_drive "$work/prefix/system.reg" "$letter" ||
        { echo "FAILED: no $letter: in the registry"; exit 1; }
    command=("$fuse_stub" "late:${delays[$i]}" "$work/$letter" "$letter" -- "${command[@]}")
done

failures=0
fail() {
    failures=$((failures + 1))
    echo "FAILED: $1"
}

: >"$results"
hangs=0
for ((run = 1; run <= runs; run++)); do
    WINEPREFIX=$work/prefix wineserver -k 2>/dev/null
    rm -f "$work/stamped" "$work/status" "$work/ended" "$work/stderr" "$work/backtrace"
    "${command[@]}" >/dev/null 2>"$work/stub_stderr" || fail "run $run: the FUSE stub: $(cat "$work/stub_stderr")"
    ended=$(cat "$work/ended" 2>/dev/null || echo hang)
    lines=$(wc -l <"$work/stamped" 2>/dev/null || echo 0)
    heading_ms=$(sed -n '1s/ .*//p' "$work/stamped" 2>/dev/null)
    last_ms=$(sed -n '$s/ .*//p' "$work/stamped" 2>/dev/null)
    table_ms=$((${last_ms:-999999} - ${heading_ms:-0}))
    end_ms=$ended
    [ "$ended" = hang ] || end_ms=$((ended - ${heading_ms:-0}))
    echo "$table_ms $end_ms" >>"$results"
    echo "run $run: table after $table_ms ms, process ended after $end_ms ms"
    # The heading, the rule, the suite's six drives, B: and Q:.
    [ "$lines" -eq 10 ] || fail "run $run: $lines lines, not 10"
    [ "$table_ms" -le $((budget_ms + slack_ms)) ] || fail "run $run: the table took $table_ms ms"
    if [ "$ended" = hang ]; then
        hangs=$((hangs + 1))
        cp "$work/backtrace" "$work/backtrace.$run" 2>/dev/null
        fail "run $run: the process did not end (backtrace in $work/backtrace.$run)"
    elif [ "$end_ms" -gt "$end_bound_ms" ]; then
        fail "run $run: the process ended after $end_ms ms, over $end_bound_ms ms"
    else
        [ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "run $run: status $(cat "$work/status" 2>/dev/null)"
        [ ! -s "$work/stderr" ] || fail "run $run: standard error: $(cat "$work/stderr")"
    fi
done
WINEPREFIX=$work/prefix wineserver -k 2>/dev/null
echo "$hangs of $runs runs hung"

# Nothing of the mounts is left for anyone to see.
! grep -q "$work/" /proc/self/mountinfo || fail "a mount outlived its namespace"

[ "$failures" -eq 0 ] && echo "passed"
[ "$failures" -eq 0 ]
