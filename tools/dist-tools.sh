#!/usr/bin/env bash
# Makes sure the release archives and packages can be built and checked: zip
# and unzip, dpkg-deb, lintian, and man(1) to render the installed page.
exec "$(dirname "$0")/require-packages.sh" "The release archives and packages" \
    zip=zip unzip=unzip dpkg-deb=dpkg lintian=lintian man=man-db
