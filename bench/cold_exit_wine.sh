#!/usr/bin/env bash
# Ends drivlet.exe under a fresh Wine again and again with two drives that
# answer late (the end-to-end cold-exit test, run many times): how often a run
# did not end, and how long the table and the end took. Prints a Markdown
# section.
#
#   cold_exit_wine.sh DRIVLET_EXE FUSE_STUB WORK [RUNS]
set -uo pipefail

exe=$1
fuse_stub=$2
work=$3
runs=${4:-50}
here=$(cd "$(dirname "$0")" && pwd)

bash "$here/../tests/e2e/wine_prefix.sh" "$work" >/dev/null 2>&1 || {
    echo "cold_exit_wine: no Wine prefix" >&2
    exit 1
}
bash "$here/../tests/e2e/cold_exit_wine_test.sh" "$exe" "$work" "$fuse_stub" "$runs" \
    "$work/cold_exit_results" >/dev/null 2>&1

median() {
    printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"
}
tables=()
ends=()
hangs=0
while read -r table end; do
    tables+=("$table")
    if [ "$end" = hang ]; then
        hangs=$((hangs + 1))
    else
        ends+=("$end")
    fi
done <"$work/cold_exit_results"

echo "## Windows: the end of a run with drives that do not answer (under Wine)"
echo
echo "\`drivlet.exe -nc\` run $runs times, each under a Wine started afresh (its server ended first),"
echo "with B: and Q: answering statfs after 3 s and 5 s. Times from the heading; a run that has not"
echo "ended 25 s after its start counts as hung (the test's bound for the end is 20 s). Under Wine the"
echo "process ends once Wine's own server has finished waiting for the drives."
echo
echo "| runs | hung | table written after, median / max (ms) | process ended after, median / max (ms) |"
echo "|---:|---:|---:|---:|"
max_table=$(printf '%s\n' "${tables[@]}" | sort -n | tail -1)
max_end=$(printf '%s\n' "${ends[@]:-0}" | sort -n | tail -1)
echo "| ${#tables[@]} | $hangs | $(median "${tables[@]}") / $max_table | $(median "${ends[@]:-0}") / $max_end |"
