# A module that has fallen behind its CMake target (see compile_commands.json).
LOCAL_PATH := $(call my-dir)
include $(CLEAR_VARS)
LOCAL_MODULE := libplanted
LOCAL_SRC_FILES := \
    Planted.cpp
LOCAL_C_INCLUDES := frameworks/native/services/surfaceflinger
LOCAL_CFLAGS := -fno-exceptions -fno-rtti -Wall -Werror
ifeq ($(TARGET_BOARD_PLATFORM),omap4)
LOCAL_CFLAGS += -DNO_RGBX_8888
endif
include $(BUILD_SHARED_LIBRARY)
