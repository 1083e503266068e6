#!/usr/bin/env bash
# The one spelling of "what these suites need is missing here: skip them".
# Sourced, it gives the exit status that says so: $skip_status. Run, it runs
# each tool check in turn and then the command, if any; a check that says skip
# skips the rest and succeeds, and a check that fails fails.
#
# Usage: skip-status.sh CHECK... [-- COMMAND...]
skip_status=3

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        status=0
        "$1" || status=$?
        [ "$status" -eq "$skip_status" ] && exit 0
        [ "$status" -eq 0 ] || exit "$status"
        shift
    done
    [ $# -gt 1 ] || exit 0
    shift
    exec "$@"
fi
