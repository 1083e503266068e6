#!/usr/bin/env bash
# Makes sure the release archives can be packed and checked: zip and unzip.
exec "$(dirname "$0")/require-packages.sh" "The release archives" zip=zip unzip=unzip
