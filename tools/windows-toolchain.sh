#!/usr/bin/env bash
# Makes sure the Windows suites can run: the MinGW-w64 cross compiler, Wine,
# GoogleTest's sources and script(1). The skip status means "skip the Windows
# suites".
exec "$(dirname "$0")/require-packages.sh" "The Windows suites" \
    x86_64-w64-mingw32-g++-posix=g++-mingw-w64-x86-64-posix \
    wine=wine \
    /usr/lib/wine/wine64=wine64 \
    /usr/src/googletest/CMakeLists.txt=googletest \
    script=bsdutils
