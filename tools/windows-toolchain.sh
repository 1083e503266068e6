#!/usr/bin/env bash
# Makes sure the Windows suites can run: the MinGW-w64 cross compiler, Wine
# and GoogleTest's sources. Installs what is missing when run as root; in CI
# a missing tool is a failure. Exit 3 means "skip the Windows suites".
set -uo pipefail

missing=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64-posix)
command -v wine >/dev/null || missing+=(wine)
[ -x /usr/lib/wine/wine64 ] || missing+=(wine64)
[ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
command -v script >/dev/null || missing+=(bsdutils)
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    echo "Installing for the Windows suites: ${missing[*]}"
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
        --no-install-recommends "${missing[@]}" >/dev/null && exit 0
    echo "Could not install: ${missing[*]}" >&2
    exit 1
fi
if [ "${CI:-}" = true ]; then
    echo "The Windows suites need: ${missing[*]} (run as root to install them)" >&2
    exit 1
fi
echo "Windows suites SKIPPED: missing ${missing[*]}; run 'make test' as root to install them."
exit 3
