# Compile and link flags for every target of a build that is not sanitized:
# the hardening a distribution gives its own tools, and no build folder in any
# output. Included before the first target, so that every target gets them.

# The sanitizer runtimes bring their own checks and cannot be linked statically.
if(DRIVLET_SANITIZE)
    return()
endif()

# Release binaries carry no trace of the folders they were built in, so that
# two builds of one commit are the same bytes wherever they ran.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
                    -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)

add_compile_options(-fstack-protector-strong)
if(WIN32)
    # The linker marks the image for ASLR, high-entropy addresses and NX by
    # default; the stack protector's runtime has to be linked in.
    add_link_options(-fstack-protector-strong)
    return()
endif()

# The buffer checks need the optimiser's knowledge of object sizes, so only
# the optimised builds get them.
set(DRIVLET_OPTIMISED $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
add_compile_options(-fPIE -fstack-clash-protection
                    $<${DRIVLET_OPTIMISED}:-U_FORTIFY_SOURCE>
                    $<${DRIVLET_OPTIMISED}:-D_FORTIFY_SOURCE=2>)

# A static executable at a random address: no loader's work at start and no
# library to find, yet a randomised image. What position independence costs a
# start is applying one relocation per pointer held in data: the sections
# nothing reaches (most of the C++ library's locale tables) are dropped with
# their pointers, and on x86-64 the rest are packed (this linker packs them for
# no other target: for 64-bit ARM it ignores the request with a warning).
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-static-pie -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack -Wl,--gc-sections)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    add_compile_options(-fcf-protection)
    add_link_options(-Wl,-z,pack-relative-relocs)
elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    add_compile_options(-mbranch-protection=standard)
endif()
