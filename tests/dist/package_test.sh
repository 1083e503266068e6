#!/usr/bin/env bash
# Checks the release's Debian packages: lintian finds nothing to report, each
# holds what a Debian user expects, and the amd64 package installs with dpkg
# into a throw-away root, runs there, shows its manual page and leaves nothing
# behind when it is removed.
# Argument: the folder that `make dist` filled.
set -uo pipefail

dist=$1
cd "$(dirname "$0")/../.."
. tests/support/checks.sh
version=$(tools/project-version.sh)
work=$(mktemp -d /tmp/drivlet-package-XXXXXX)
trap 'rm -rf "$work"' EXIT

members="./usr/bin/drivlet ./usr/share/doc/drivlet/changelog.gz ./usr/share/doc/drivlet/copyright \
./usr/share/lintian/overrides/drivlet ./usr/share/man/man1/drivlet.1.gz "
for architecture in amd64 arm64; do
    package=$dist/drivlet_${version}_$architecture.deb
    report=$(lintian --tag-display-limit 0 --pedantic -I -E "$package" 2>&1 |
        grep -v 'running with root privileges')
    check "lintian on the $architecture package: ${report:-nothing}" test -z "$report"
    listing=$(dpkg-deb --fsys-tarfile "$package" | tar -t | grep -v '/$' | tr '\n' ' ')
    check "the $architecture package holds $listing" test "$listing" = "$members"
    field() { dpkg-deb --field "$package" "$1"; }
    fields="$(field Package) $(field Version) $(field Architecture)"
    fields+=" $(field Section) $(field Priority)"
    check "the $architecture package's control fields: $fields" test "$fields" = \
        "drivlet $version $architecture utils optional"
    check "the $architecture package names its maintainer" grep -q '@' <<<"$(field Maintainer)"
    binary_kib=$(($(dpkg-deb --fsys-tarfile "$package" | tar -xOf - ./usr/bin/drivlet | wc -c) / 1024))
    check "the $architecture package's Installed-Size counts its binary" \
        test "$(field Installed-Size)" -gt "$binary_kib"
    check "the $architecture package's long description" test "$(field Description | wc -l)" -gt 4
    owners=$(dpkg-deb --fsys-tarfile "$package" | tar -tv | awk '{ print $2 }' | sort -u)
    check "the $architecture package's files belong to root" test "$owners" = root/root
done

# A root with an empty dpkg database, and nothing else.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
outside_database() { (cd "$root" && find . -path ./var/lib/dpkg -prune -o -print | sort); }
empty=$(outside_database)
dpkg() { command dpkg --root="$root" --log=/dev/null "$@" >/dev/null; }

check "dpkg installs the amd64 package" dpkg -i "$dist/drivlet_${version}_amd64.deb"
check "dpkg knows it installed" test "$(dpkg-query --admindir="$root/var/lib/dpkg" \
    -W -f '${Status} ${Version}' drivlet)" = "install ok installed $version"
heading="Drive  Volume Label         Type       File Sys   Serial    "
check "the installed drivlet prints the table" \
    test "$("$root/usr/bin/drivlet" -nc | head -1)" = "$heading"
check "the installed drivlet runs in a root that holds no library" \
    test "$(chroot "$root" /usr/bin/drivlet -h | head -1 | cut -d' ' -f1,2)" = "Drivlet $version"
manual=$(MANWIDTH=80 man -l "$root/usr/share/man/man1/drivlet.1.gz" 2>&1)
check "man -l renders the installed page" \
    grep -q '^ *drivlet - report the logical drives' <<<"$manual"
check "the rendered page has no warning" bash -c '! grep -qi warning <<<"$1"' - "$manual"

check "dpkg removes it, as apt remove does" dpkg --remove drivlet
check "nothing is left outside dpkg's database" test "$(outside_database)" = "$empty"
left_in_database() { ls "$root/var/lib/dpkg/info" | grep drivlet; grep drivlet "$root/var/lib/dpkg/status"; }
check "nothing is left in dpkg's database" test -z "$(left_in_database)"

finish_checks
