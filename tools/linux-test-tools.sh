#!/usr/bin/env bash
# Makes sure the Linux suites' own tools are there: mandoc lints the manual
# page, script(1) gives the program a terminal, strace counts the processes a
# run starts. The skip status means "skip the lint".
exec "$(dirname "$0")/require-packages.sh" "The manual page's lint" \
    mandoc=mandoc \
    script=bsdutils \
    strace=strace
