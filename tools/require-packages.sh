#!/usr/bin/env bash
# Makes sure that what a group of test suites needs is installed. Installs
# what is missing when run as root; in CI a missing tool is a failure.
# Otherwise it exits with the skip status of tools/skip-status.sh.
#
# Usage: require-packages.sh WHAT NEED=PACKAGE...
#   NEED is a command that must be on the PATH, or a path that must exist.
set -uo pipefail
. "$(dirname "$0")/skip-status.sh"

what=$1
shift
missing=()
for requirement in "$@"; do
    need=${requirement%%=*}
    package=${requirement#*=}
    if [[ $need == /* ]]; then
        [ -e "$need" ] || missing+=("$package")
    else
        command -v "$need" >/dev/null || missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    echo "Installing for $what: ${missing[*]}"
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
        --no-install-recommends "${missing[@]}" >/dev/null && exit 0
    echo "Could not install: ${missing[*]}" >&2
    exit 1
fi
if [ "${CI:-}" = true ]; then
    echo "$what need: ${missing[*]} (run as root to install them)" >&2
    exit 1
fi
echo "$what SKIPPED: missing ${missing[*]}; run 'make test' as root to install them."
exit "$skip_status"
