#!/usr/bin/env bash
# Prints the project's version, as CMakeLists.txt declares it.
sed -n 's/^project(drivlet VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt"
