# make -s -f tree.mk MK=PATH/Android.mk PRINT=modules|commands [TARGET_BOARD_PLATFORM=BOARD]
#
# Reads an Android.mk as the 4.2 build system reads it: with make itself, so
# that a condition such as ifeq ($(TARGET_BOARD_PLATFORM),omap3) holds as in
# the tree, and with stand-ins for the few of the build system's names the
# kit's files use. Run from the top of the tree: paths are relative to it,
# as in the build. PRINT=
#   modules   per module, "module NAME", then "VARIABLE VALUE" for
#             LOCAL_SRC_FILES, LOCAL_CFLAGS, LOCAL_CPPFLAGS, LOCAL_C_INCLUDES
#   commands  per C++ source of a target module, "SOURCE<TAB>ARGUMENTS": the
#             compiler's arguments in the order of the build's C++ rule
#             (core/definitions.mk, transform-cpp-to-o): -I for each of
#             LOCAL_C_INCLUDES, the module's folder and its intermediates;
#             -isystem for each project include not among them; -c; the
#             global C, then C++ flags; the RTTI flag; LOCAL_CFLAGS;
#             LOCAL_CPPFLAGS.
.DEFAULT_GOAL := tree-read
tree_mk_dir := $(patsubst %/,%,$(dir $(lastword $(MAKEFILE_LIST))))

# The global flags of a 4.2.2 ARM tree's target C++, in their order
# (core/combo/TARGET_linux-arm.mk, then core/config.mk's common, error and
# release flags; the C++ flags repeat the common ones). Left out, since a
# host compiler cannot take them or they only choose code: the ARM machine
# and code generation flags, the forced -include of the tree's
# AndroidConfig.h, bionic's _FORTIFY_SOURCE, the optimisation and -g.
tree_common_flags := -DANDROID -fmessage-length=0 -W -Wall -Wno-unused -Winit-self -Wpointer-arith
tree_error_flags := -Werror=return-type -Werror=non-virtual-dtor -Werror=address -Werror=sequence-point
TARGET_GLOBAL_CFLAGS := -Werror=format-security -fno-short-enums -Wno-unused-but-set-variable \
    -Wno-psabi $(tree_common_flags) $(tree_error_flags) -DNDEBUG -Wstrict-aliasing=2 -DNDEBUG -UDEBUG
TARGET_GLOBAL_CPPFLAGS := -fvisibility-inlines-hidden $(tree_common_flags) -Wsign-promo \
    $(tree_error_flags) -DNDEBUG -UDEBUG
# core/config.mk's SRC_HEADERS; the target's C library headers, which come
# last, are the host compiler's own.
TARGET_PROJECT_INCLUDES := system/core/include hardware/libhardware/include \
    hardware/libhardware_legacy/include hardware/ril/include libnativehelper/include \
    frameworks/native/include frameworks/native/opengl/include frameworks/av/include \
    frameworks/base/include frameworks/base/opengl/include external/skia/include

CLEAR_VARS := $(tree_mk_dir)/tree_clear_vars.mk
BUILD_SHARED_LIBRARY := $(tree_mk_dir)/tree_module.mk
BUILD_STATIC_LIBRARY := $(BUILD_SHARED_LIBRARY)
BUILD_EXECUTABLE := $(BUILD_SHARED_LIBRARY)
BUILD_HOST_EXECUTABLE := $(tree_mk_dir)/tree_host_module.mk
HOST_OUT_EXECUTABLES := out/host/linux-x86/bin
JNI_H_INCLUDE := libnativehelper/include/nativehelper
my-dir = $(patsubst %/,%,$(dir $(lastword $(MAKEFILE_LIST))))
local-intermediates-dir = out/target/product/generic/obj/$(LOCAL_MODULE_CLASS)/$(LOCAL_MODULE)_intermediates

include $(MK)

tree-read:
	@:
