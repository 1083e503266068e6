#!/usr/bin/env bash
# Runs drivlet.exe under Wine with a drive L: whose file system answers statfs
# only after 12 seconds (a FUSE mount in a private mount namespace, which no
# other process ever sees): the whole table must be written within the query
# budget plus Wine's own start-up, with L: not ready.
#
# Under Wine one server thread answers every process's calls and itself waits
# for the slow statfs, so the other drives may show not ready too, and the
# process only finishes ending once that wait is over: only the bound on the
# table can be shown here.
set -uo pipefail

if [ "${1:-}" = --inside ]; then
    # In the mount namespace, with L: mounted: a Wine of this prefix's own.
    work=$2
    export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    trap 'wineserver -k 2>/dev/null' EXIT
    cd "$WINEPREFIX/drive_c" || exit 1
    wine cmd /c exit
    # Wine's own start-up, once its services run.
    start=$(date +%s%N)
    wine cmd /c exit
    echo $((($(date +%s%N) - start) / 1000000)) >"$work/startup_ms"
    start=$(date +%s%N)
    { wine 'C:\drivlet.exe' -nc 2>"$work/stderr"; echo $? >"$work/status"; } |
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
mkdir -p "$work/prefix" "$work/lan"

# A prefix of the test's own, made from the suite's: the system folder linked,
# the registry and the drive links copied, and L: added as a network drive.
cp -al "$fixture/prefix/drive_c" "$work/prefix/"
cp -a "$fixture/prefix/dosdevices" "$fixture/prefix/"*.reg "$fixture/prefix/.update-timestamp" \
    "$work/prefix/"
cp "$exe" "$work/prefix/drive_c/drivlet.exe"
ln -sfn "$work/lan" "$work/prefix/dosdevices/l:"
sed -i '/^\[Software\\\\Wine\\\\Drives\]/{n;a "l:"="network"
}' "$work/prefix/system.reg"
grep -q '^"l:"="network"' "$work/prefix/system.reg" || { echo "FAILED: no L: in the registry"; exit 1; }

"$fuse_stub" late "$work/lan" lan -- /bin/bash "$0" --inside "$work"
stub_status=$?

failures=0
fail() {
    failures=$((failures + 1))
    echo "FAILED: $1"
}

[ "$stub_status" -eq 0 ] || fail "the run in the mount namespace ended with $stub_status"
[ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "drivlet's status: $(cat "$work/status" 2>/dev/null)"
[ ! -s "$work/stderr" ] || fail "standard error: $(cat "$work/stderr")"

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

lines=()
times=()
while IFS= read -r stamped; do
    times+=("${stamped%% *}")
    lines+=("${stamped#* }")
done <"$work/stamped"
[ "${#lines[@]}" -eq 9 ] || fail "${#lines[@]} lines, not 9"
[ "${lines[0]:-}" = "Drive  Volume Label         Type       File Sys   Serial    " ] ||
    fail "header: ${lines[0]:-}"
[ "${lines[1]:-}" = "------------------------------------------------------------" ] ||
    fail "rule: ${lines[1]:-}"
index=2
for letter in C D E F G H; do
    row=${lines[$index]:-}
    if [ "$row" != "$letter:\\    ${healthy[$letter]}" ] &&
        [ "$row" != "$(not_ready "$letter" "${type[$letter]}")" ] &&
        [ "$row" != "$(not_ready "$letter" Unknown)" ]; then
        fail "row $letter: '$row'"
    fi
    index=$((index + 1))
done
# Wine names no redirector as L:'s device: the type that did not come back is
# unknown.
[ "${lines[8]:-}" = "$(not_ready L Unknown)" ] || fail "row L: '${lines[8]:-}'"

startup_ms=$(cat "$work/startup_ms" 2>/dev/null || echo 0)
table_ms=${times[8]:-999999}
bound_ms=$((budget_ms + startup_ms + slack_ms))
echo "table written after $table_ms ms; Wine's start-up $startup_ms ms; bound $bound_ms ms"
[ "$table_ms" -le "$bound_ms" ] || fail "the table took $table_ms ms, over $bound_ms ms"

# Nothing of the mount is left for anyone to see.
! grep -q "$work/lan" /proc/self/mountinfo || fail "the mount outlived its namespace"

[ "$failures" -eq 0 ] && echo "passed"
[ "$failures" -eq 0 ]
