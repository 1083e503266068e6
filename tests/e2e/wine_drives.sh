# Sourced by the Wine suites and benchmarks: a Wine prefix of a run's own,
# made from the suite's, and drives added to its registry.

# copy_prefix FROM TO EXE: the system folder linked, the registry and the
# drive links copied, and drivlet.exe put in the system drive.
copy_prefix() {
    local from=$1 to=$2 exe=$3
    mkdir -p "$to"
    cp -al "$from/drive_c" "$to/"
    cp -a "$from/dosdevices" "$from/"*.reg "$from/.update-timestamp" "$to/"
    cp "$exe" "$to/drive_c/drivlet.exe"
}

# add_network_drive REGISTRY LETTER: the letter is a network drive in the
# prefix's registry; it exists only while its folder is linked. False when the
# registry did not take it.
add_network_drive() {
    local registry=$1 letter=$2
    sed -i '/^\[Software\\\\Wine\\\\Drives\]/{n;a "'"$letter"':"="network"
}' "$registry"
    grep -q "^\"$letter:\"=\"network\"" "$registry"
}
