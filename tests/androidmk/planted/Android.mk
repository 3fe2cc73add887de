# A module that has fallen behind its CMake target (see compile_commands.json).
LOCAL_PATH := $(call my-dir)
include $(CLEAR_VARS)
LOCAL_MODULE := libplanted
LOCAL_SRC_FILES := \
    Planted.cpp
LOCAL_CFLAGS := -fno-exceptions -fno-rtti -Wall -Werror
include $(BUILD_SHARED_LIBRARY)
