# 32-bit ARM with hardware floating point (armhf), with Debian's cross compiler; the tests run
# under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(IDLETOWER_TARGET_TRIPLET arm-linux-gnueabihf)
set(IDLETOWER_QEMU_NAME qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
# GCC notes on 32-bit ARM that passing some aggregates changed in GCC 7.1; everything here is
# built by one compiler, so the note only hides real warnings in the build's output.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
