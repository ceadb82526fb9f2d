# Shared part of the cross toolchains: Debian's cross compiler for IDLETOWER_TARGET_TRIPLET, the
# target's libraries from its multiarch folders, and qemu-user to run what the build makes.
# `scripts/setup --arm` installs all of it.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${IDLETOWER_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${IDLETOWER_TARGET_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${IDLETOWER_TARGET_TRIPLET})

# pkg-config reads the target's .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${IDLETOWER_TARGET_TRIPLET}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The target's dynamic loader and libraries sit in the multiarch folders under /, where qemu
# finds them with the host's root as the target's.
find_program(IDLETOWER_QEMU ${IDLETOWER_QEMU_NAME} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${IDLETOWER_QEMU};-L;/")
