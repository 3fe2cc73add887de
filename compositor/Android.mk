# The stereo compositor in the platform's tree (the 4.2 build system). The
# sources and flags are the ones CMake builds the compositor with; the check
# tests/androidmk keeps the two descriptions together. No -std flag: the
# platform's GCC 4.6 compiles C++ as gnu++98 by default, as CMake asks.
LOCAL_PATH := $(call my-dir)

slyr_compositor_cflags := -fno-exceptions -fno-rtti -Wall -Wextra -Werror
# As the platform's own compositor module is compiled.
slyr_compositor_cflags += -DGL_GLEXT_PROTOTYPES -DEGL_EGLEXT_PROTOTYPES
# The platform's compositor headers as system headers, as the build passes
# every other platform include: their warnings (4.2.2's LayerBase.h has an
# unused parameter, which -Wextra after the build's -Wall reports) are not
# ours to fix and must not stop the build, while our own sources keep every
# warning as an error. Not LOCAL_C_INCLUDES, which the build passes as -I.
slyr_compositor_cflags += -isystem frameworks/native/services/surfaceflinger

# libslyrsurfaceflinger: SLyrSurfaceFlinger and its layers, mask and settings.
include $(CLEAR_VARS)
LOCAL_MODULE := libslyrsurfaceflinger
LOCAL_MODULE_TAGS := optional
LOCAL_SRC_FILES := \
    SLyrSurfaceFlinger.cpp \
    SLyrLayer.cpp \
    SLyrMask.cpp \
    SLyrOnePass.cpp \
    SLyrScanRefs.cpp \
    SLyrConfig.cpp \
    SLyrHooks.cpp
LOCAL_CFLAGS := $(slyr_compositor_cflags)
# As the platform's compositor module for these boards: they cannot show
# RGBX 8888, so an opaque surface is RGB 565, which the override of
# createNormalLayer keeps.
ifeq ($(TARGET_BOARD_PLATFORM),omap3)
LOCAL_CFLAGS += -DNO_RGBX_8888
endif
LOCAL_SHARED_LIBRARIES := \
    libsurfaceflinger \
    libbinder \
    libutils \
    libcutils \
    liblog \
    libui \
    libgui \
    libhardware \
    libEGL \
    libGLESv1_CM
include $(BUILD_SHARED_LIBRARY)

# slyrsurfaceflinger: the compositor's process, started by init in the
# place of /system/bin/surfaceflinger (docs/PORTING.md).
include $(CLEAR_VARS)
LOCAL_MODULE := slyrsurfaceflinger
LOCAL_MODULE_TAGS := optional
LOCAL_SRC_FILES := \
    main_slyrsurfaceflinger.cpp \
    SLyrStart.cpp
LOCAL_CFLAGS := $(slyr_compositor_cflags)
LOCAL_SHARED_LIBRARIES := \
    libslyrsurfaceflinger \
    libsurfaceflinger \
    libbinder \
    libutils \
    libcutils \
    liblog
include $(BUILD_EXECUTABLE)
