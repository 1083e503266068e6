#!/usr/bin/env bash
# Makes sure the Linux suites' own tools are there: mandoc lints the manual
# page, script(1) gives the program a terminal, strace counts the processes a
# run starts, and Debian's Unicode data tells the width test which code points
# are assigned. The skip status means "skip what needs them".
exec "$(dirname "$0")/require-packages.sh" "The Linux suites' tools" \
    mandoc=mandoc \
    script=bsdutils \
    strace=strace \
    /usr/share/unicode/DerivedAge.txt=unicode-data
