# Two modules that a 4.2.2 tree's build stops: the platform's compositor
# headers on -I, where their warnings count, and a warning in a source of
# our own with the platform's headers rightly on -isystem.
LOCAL_PATH := $(call my-dir)

include $(CLEAR_VARS)
LOCAL_MODULE := libplanted_headers_on_i
LOCAL_SRC_FILES := SLyrLayer.cpp
LOCAL_C_INCLUDES := frameworks/native/services/surfaceflinger
LOCAL_CFLAGS := -fno-exceptions -fno-rtti -Wall -Wextra -Werror
include $(BUILD_SHARED_LIBRARY)

include $(CLEAR_VARS)
LOCAL_MODULE := libplanted_own_warning
LOCAL_SRC_FILES := PlantedUnused.cpp
LOCAL_CFLAGS := -fno-exceptions -fno-rtti -Wall -Wextra -Werror \
    -isystem frameworks/native/services/surfaceflinger
include $(BUILD_SHARED_LIBRARY)
