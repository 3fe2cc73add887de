# 32-bit ARM (hard-float glibc) with Debian's cross compiler, against the
# armhf sysroot that scripts/sysroot.sh prepares; tests run under qemu-arm.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake -DSLYR_SYSROOT=DIR
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)

if(NOT SLYR_SYSROOT)
  set(SLYR_SYSROOT "$ENV{SLYR_SYSROOT}")
endif()
if(NOT SLYR_SYSROOT OR NOT EXISTS "${SLYR_SYSROOT}/lib/ld-linux-armhf.so.3")
  message(FATAL_ERROR "SLYR_SYSROOT must name the armhf sysroot of scripts/sysroot.sh")
endif()
# try_compile projects see the same sysroot.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SLYR_SYSROOT)

set(CMAKE_SYSROOT "${SLYR_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH "${SLYR_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No binfmt_misc here: CTest, test discovery and tests that start a binary
# go through qemu, which also maps absolute paths into the sysroot. The JVM
# finds its files next to libjvm.so, with calls that qemu does not map, so
# libjvm.so is loaded from its real place.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L "${SLYR_SYSROOT}"
  -E "LD_LIBRARY_PATH=${SLYR_SYSROOT}/usr/lib/jvm/java-17-openjdk-armhf/lib/server")

# GCC notes that 64-bit arguments are passed differently since GCC 7.1;
# everything here is built by one compiler, so the note says nothing.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
