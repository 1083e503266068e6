#!/usr/bin/env bash
# Installs the build into a temporary folder, as `make install` would, and runs
# the installed binary. Arguments: the build folder, and the emulator that runs
# its programs, if any.
set -uo pipefail

build=$1
emulator=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../support/checks.sh"

DESTDIR=$work/stage cmake --install "$build" --prefix /opt/drivlet >/dev/null
root=$work/stage/opt/drivlet
for file in share/man/man1/drivlet.1 share/doc/drivlet/README.md share/doc/drivlet/LICENSE; do
    check "$file is installed" test -s "$root/$file"
done
check "bin/drivlet is installed and executable" test -x "$root/bin/drivlet"

heading="Drive  Volume Label         Type       File Sys   Serial    "
first_line=$($emulator "$root/bin/drivlet" -nc | head -1)
check "the installed binary prints the table" test "$first_line" = "$heading"

version=$("$(dirname "$0")/../../tools/project-version.sh")
check "the manual page names version $version" \
    grep -q "^\.TH DRIVLET 1 \"[0-9-]*\" \"Drivlet $version\"" "$root/share/man/man1/drivlet.1"

finish_checks
