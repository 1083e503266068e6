#!/usr/bin/env bash
# Builds one Debian package of the release, drivlet_VERSION_ARCHITECTURE.deb:
# the binary as /usr/bin/drivlet, the manual page, the machine-readable
# copyright, the changelog and lintian's overrides, as Debian's own packages
# lay them out. The same
# inputs give the same bytes: every time is SOURCE_DATE_EPOCH, members are
# sorted and owned by root, gzip records no name or time, and xz compresses on
# one thread (its multi-threaded output differs from its single-threaded).
#
# Usage: dist-deb.sh STRIPPED_BINARY MANUAL ARCHITECTURE WORK_FOLDER OUTPUT_FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."

binary=$1 manual=$2 architecture=$3 work=$4 output=$5
: "${SOURCE_DATE_EPOCH:?dist-deb: SOURCE_DATE_EPOCH gives the package its times}"
umask 022

version=$(tools/project-version.sh)
latest=$(sed -n '1s/^drivlet (\([^)]*\)).*/\1/p' packaging/debian/changelog)
if [ "$latest" != "$version" ]; then
    echo "dist-deb: packaging/debian/changelog's latest entry is $latest," \
        "the project is $version" >&2
    exit 1
fi

root=$work/deb-$architecture
doc=$root/usr/share/doc/drivlet
rm -rf "$root"
overrides=$root/usr/share/lintian/overrides
install -d "$root/DEBIAN" "$root/usr/bin" "$root/usr/share/man/man1" "$doc" "$overrides"
install -m 755 "$binary" "$root/usr/bin/drivlet"
gzip -9 -n <"$manual" >"$root/usr/share/man/man1/drivlet.1.gz"
gzip -9 -n <packaging/debian/changelog >"$doc/changelog.gz"
install -m 644 packaging/debian/copyright "$doc/copyright"
install -m 644 packaging/debian/lintian-overrides "$overrides/drivlet"
chmod 644 "$root/usr/share/man/man1/drivlet.1.gz" "$doc/changelog.gz"

# Installed-Size in KiB as dpkg-gencontrol counts it: each file rounded up,
# one for every other entry.
installed_size=$(cd "$root" && find usr -printf '%y %s\n' |
    awk '{ total += $1 == "f" ? int(($2 + 1023) / 1024) : 1 } END { print total }')
sed -e "s/@VERSION@/$version/" -e "s/@ARCHITECTURE@/$architecture/" \
    -e "s/@INSTALLED_SIZE@/$installed_size/" packaging/debian/control.in >"$root/DEBIAN/control"
(cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$root/DEBIAN/md5sums"
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

dpkg-deb --root-owner-group -Zxz -z9 --threads-max=1 --build "$root" \
    "$output/drivlet_${version}_$architecture.deb" >/dev/null
