#!/usr/bin/env bash
# Makes sure the 64-bit ARM build and its suites can run: Debian's aarch64
# cross compiler, user-mode QEMU and GoogleTest's sources. The skip status
# means "skip the ARM suites".
exec "$(dirname "$0")/require-packages.sh" "The ARM64 suites" \
    aarch64-linux-gnu-g++=g++-aarch64-linux-gnu \
    qemu-aarch64=qemu-user \
    /usr/src/googletest/CMakeLists.txt=googletest
