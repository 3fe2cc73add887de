# 32-bit ARM for the phone's ABI (armeabi-v7a: ARMv7-A, Thumb-2, VFPv3-D16,
# float arguments in core registers) with Debian's armel cross compiler,
# against the armel sysroot that scripts/sysroot.sh prepares; tests run
# under qemu-arm.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake -DSLYR_SYSROOT=DIR
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)

if(NOT SLYR_SYSROOT)
  set(SLYR_SYSROOT "$ENV{SLYR_SYSROOT}")
endif()
if(NOT SLYR_SYSROOT OR NOT EXISTS "${SLYR_SYSROOT}/lib/ld-linux.so.3")
  message(FATAL_ERROR "SLYR_SYSROOT must name the armel sysroot of scripts/sysroot.sh")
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
# The bridge's phone form needs libc.so and liblog.so, which the build links
# in SLYR_PHONE_RUNTIME to the sysroot's C library and the host log library.
set(SLYR_PHONE_RUNTIME "${CMAKE_BINARY_DIR}/phone-runtime")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L "${SLYR_SYSROOT}"
  -E "LD_LIBRARY_PATH=${SLYR_SYSROOT}/usr/lib/jvm/java-17-openjdk-armel/lib/server:${SLYR_PHONE_RUNTIME}")

# Everything is built for the phone's ABI. Debian's armel libraries are
# ARMv5TE soft-float, which calls the same way as softfp.
set(SLYR_ARM_FLAGS "-march=armv7-a -mfloat-abi=softfp -mfpu=vfpv3-d16 -mthumb")
# GCC notes that 64-bit arguments are passed differently since GCC 7.1;
# everything here is built by one compiler, so the note says nothing.
set(CMAKE_C_FLAGS_INIT "${SLYR_ARM_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${SLYR_ARM_FLAGS} -Wno-psabi")
# The baseline Debian's armel C++ library is built for: a test program that
# waits on a std::future must be built for it too, as ARMv7's inline atomics
# would call the library's futex waits, which an ARMv5TE build lacks.
set(SLYR_ARM_LIBRARY_BASELINE -march=armv5te -marm)
