# Sourced by the shell test scripts: each check is a command that must
# succeed, and the script ends with the count of both kinds.
passes=0
failures=0

check() {  # description, then a command that must succeed
    local what=$1
    shift
    if "$@"; then
        passes=$((passes + 1))
    else
        failures=$((failures + 1))
        echo "FAILED: $what"
    fi
}

finish_checks() {
    echo "$passes passed, $failures failed"
    [ "$failures" -eq 0 ]
}
