# 64-bit ARM (arm64), with Debian's cross compiler; the tests run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(IDLETOWER_TARGET_TRIPLET aarch64-linux-gnu)
set(IDLETOWER_QEMU_NAME qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
