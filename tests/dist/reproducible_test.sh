#!/usr/bin/env bash
# Builds the release archives and packages twice, from two copies of the tree
# in two folders, one after the other, and checks that they are the same bytes,
# that what they hold runs, that both Linux binaries are hardened, and then the
# packages themselves (tests/dist/package_test.sh). `make dist-test` runs it
# when the release tools are there.
set -uo pipefail
cd "$(dirname "$0")/../.."

sde=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
work=$(mktemp -d /tmp/drivlet-dist-XXXXXX)
trap 'rm -rf "$work"' EXIT
. tests/support/checks.sh

# The tree as it stands, committed or not, copied without its build output.
copy_tree() {
    mkdir -p "$1"
    git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$1"
}
copy_tree "$work/first/drivlet"
copy_tree "$work/second/a/longer/path/drivlet"
(cd "$work/first/drivlet" && SOURCE_DATE_EPOCH=$sde make -s dist >/dev/null) || exit 1
sleep 2
(cd "$work/second/a/longer/path/drivlet" && SOURCE_DATE_EPOCH=$sde make -s dist >/dev/null) || exit 1

first=$work/first/drivlet/dist
second=$work/second/a/longer/path/drivlet/dist
check "two builds give the same archives" cmp "$first/SHA256SUMS" "$second/SHA256SUMS"
check "the checksums match the archives" bash -c "cd '$first' && sha256sum --quiet -c SHA256SUMS"
diff "$first/SHA256SUMS" "$second/SHA256SUMS"

version=$(tools/project-version.sh)
heading="Drive  Volume Label         Type       File Sys   Serial    "
for platform in linux-x86_64 linux-aarch64; do
    unpacked=$work/unpacked-$platform
    mkdir -p "$unpacked"
    tar -C "$unpacked" -xzf "$first/drivlet-$version-$platform.tar.gz"
    members=$(cd "$unpacked" && find . -type f | sort | tr '\n' ' ')
    check "$platform archive holds the binary, manual page, README and LICENSE" test "$members" = \
        "./drivlet-$version/LICENSE ./drivlet-$version/README.md ./drivlet-$version/drivlet ./drivlet-$version/drivlet.1 "
    emulator=
    [ "$platform" = linux-aarch64 ] && emulator=qemu-aarch64
    first_line=$($emulator "$unpacked/drivlet-$version/drivlet" -nc | head -1)
    check "$platform binary prints the table" test "$first_line" = "$heading"
done
tree=$work/first/drivlet
image_check() {  # platform, the objdump that disassembles it
    check "the $1 binary is hardened and holds no build folder" \
        tests/e2e/release_image_linux_test.sh "$tree/build/dist/$1/drivlet" "$tree" \
        "$tree/build/dist/$1" "$2"
}
image_check linux-x86_64 objdump
image_check linux-aarch64 aarch64-linux-gnu-objdump
amd64_binary=$(dpkg-deb --fsys-tarfile "$first/drivlet_${version}_amd64.deb" |
    tar -xOf - ./usr/bin/drivlet | sha256sum)
check "the amd64 package and the x86_64 archive hold the same binary" test "$amd64_binary" = \
    "$(sha256sum <"$work/unpacked-linux-x86_64/drivlet-$version/drivlet")"
check "the packages pass their checks" tests/dist/package_test.sh "$first"

listing=$(unzip -Z1 "$first/drivlet-$version-windows-x86_64.zip" | tr '\n' ' ')
check "windows archive holds drivlet.exe, README and LICENSE" test "$listing" = "LICENSE README.md drivlet.exe "

finish_checks
