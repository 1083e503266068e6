# Cross build of the Linux executable for 64-bit ARM with Debian's cross
# compiler; the tests run under Debian's user-mode QEMU.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static position-independent like the release binary, so that QEMU needs no
# ARM libraries.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-pie")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
