#!/usr/bin/env bash
# Builds the release archives and packages from a clean build tree into dist/:
#   drivlet-VERSION-linux-x86_64.tar.gz, drivlet-VERSION-linux-aarch64.tar.gz
#   (the static binary, the manual page, README and LICENSE in drivlet-VERSION/),
#   drivlet-VERSION-windows-x86_64.zip (drivlet.exe, README and LICENSE),
#   drivlet_VERSION_amd64.deb and drivlet_VERSION_arm64.deb (tools/dist-deb.sh),
#   and SHA256SUMS over the five.
# Two runs of one commit give the same bytes wherever and whenever they run:
# no build paths or dates in the binaries, and archives with sorted members,
# fixed owners, modes and times (SOURCE_DATE_EPOCH, the last commit's time).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) || {
        echo "dist: set SOURCE_DATE_EPOCH, or run it in a git checkout" >&2
        exit 1
    }
fi
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C
umask 022
for tools in windows-toolchain arm64-toolchain dist-tools; do
    status=0
    tools/$tools.sh || status=$?
    if [ "$status" -ne 0 ]; then
        echo "dist: the release needs the tools that tools/$tools.sh installs" >&2
        exit 1
    fi
done

version=$(tools/project-version.sh)
name=drivlet-$version
work=build/dist
rm -rf "$work" dist
mkdir -p "$work" dist

build() {  # folder, extra cmake arguments...
    local folder=$work/$1
    shift
    cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=Release -DDRIVLET_TESTS=OFF "$@" >/dev/null
    cmake --build "$folder" -j "$(nproc)" >/dev/null
}
build linux-x86_64
build linux-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
build windows-x86_64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake

# Every file of an archive: fixed time and mode.
settle() {
    chmod -R u=rwX,go=rX "$1"
    find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# One stripped binary per architecture goes into both its tarball and its
# package, stripped as Debian's own packaging strips: symbols, the
# compiler's comment and notes.
linux_release() {  # platform, strip command, Debian architecture
    local stage=$work/stage-$1
    mkdir -p "$stage/$name"
    cp "$work/$1/drivlet" "$stage/$name/drivlet"
    "$2" --remove-section=.comment --remove-section=.note "$stage/$name/drivlet"
    cp "$work/linux-x86_64/drivlet.1" README.md LICENSE "$stage/$name/"
    settle "$stage"
    tar -C "$stage" --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
        --mtime="@$SOURCE_DATE_EPOCH" -cf - "$name" | gzip -9 -n >"dist/$name-$1.tar.gz"
    tools/dist-deb.sh "$stage/$name/drivlet" "$work/linux-x86_64/drivlet.1" "$3" "$work" dist
}
linux_release linux-x86_64 strip amd64
linux_release linux-aarch64 aarch64-linux-gnu-strip arm64

stage=$work/stage-windows-x86_64
mkdir -p "$stage"
cp "$work/windows-x86_64/drivlet.exe" README.md LICENSE "$stage/"
x86_64-w64-mingw32-strip "$stage/drivlet.exe"
settle "$stage"
(cd "$stage" && zip -q -X -D "../../../dist/$name-windows-x86_64.zip" LICENSE README.md drivlet.exe)

(cd dist && sha256sum "$name-linux-aarch64.tar.gz" "$name-linux-x86_64.tar.gz" \
    "$name-windows-x86_64.zip" "drivlet_${version}_amd64.deb" "drivlet_${version}_arm64.deb" \
    >SHA256SUMS)
ls -l dist
