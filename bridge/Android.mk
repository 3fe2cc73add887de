# The 3D-mode bridge in the platform's tree (the 4.2 build system), with the
# encoder that scrambles its framework names at build time. The sources and
# flags are the ones CMake builds with; the check tests/androidmk keeps the
# two descriptions together. No -std flag: GCC 4.6 compiles C++ as gnu++98
# by default, as CMake asks.
LOCAL_PATH := $(call my-dir)

# slyr-encode: the encoder, for the build machine, from the bridge's own
# scrambler source, so that what it writes decodes in the library.
include $(CLEAR_VARS)
LOCAL_MODULE := slyr-encode
LOCAL_MODULE_TAGS := optional
LOCAL_SRC_FILES := \
    ../tools/encoder/main.cpp \
    Scrambler.cpp
LOCAL_C_INCLUDES := $(LOCAL_PATH)
include $(BUILD_HOST_EXECUTABLE)

slyr_encode := $(HOST_OUT_EXECUTABLES)/slyr-encode$(HOST_EXECUTABLE_SUFFIX)

# liblyrOpen3d: the JNI library of com.Norwil.Open3d.
include $(CLEAR_VARS)
LOCAL_MODULE := liblyrOpen3d
LOCAL_MODULE_TAGS := optional
LOCAL_SRC_FILES := \
    Globals.cpp \
    EntryLock.cpp \
    Scrambler.cpp \
    ClassLoading.cpp \
    Detection.cpp \
    Open3D.cpp \
    ControllerSwitches.cpp
LOCAL_CFLAGS := -fno-exceptions -fno-rtti -Wall -Wextra -Werror
LOCAL_CPPFLAGS := -fvisibility-inlines-hidden
LOCAL_SHARED_LIBRARIES := liblog
# The C library alone beneath it, as the phone form of the library needs:
# nothing here calls the C++ runtime or the maths library.
LOCAL_SYSTEM_SHARED_LIBRARIES := libc
# A 4.2 phone's dynamic linker finds symbols through DT_HASH only.
LOCAL_LDFLAGS := -Wl,--hash-style=sysv

# The module's class names its intermediates folder, where the headers
# below are made: needed before the build's own makefile would set it.
LOCAL_MODULE_CLASS := SHARED_LIBRARIES
slyr_generated := $(call local-intermediates-dir)/generated

# The scrambled names, written by the encoder from the table of plain names.
slyr_names_h := $(slyr_generated)/ScrambledNames.h
$(slyr_names_h): PRIVATE_CUSTOM_TOOL = $(slyr_encode) --header $< $@
$(slyr_names_h): $(LOCAL_PATH)/names.def $(slyr_encode)
	$(transform-generated-source)

# The native methods' C declarations, from the Java classes that declare
# them (javah of the build machine's JDK), so the compiler checks every
# signature against the Java side.
slyr_java := \
    $(LOCAL_PATH)/java/com/Norwil/Open3d.java \
    $(LOCAL_PATH)/java/com/Caldoran/GetClassList/GetClasslist.java
slyr_jni_h := $(slyr_generated)/com_Norwil_Open3d.h
slyr_jni_classlist_h := $(slyr_generated)/com_Caldoran_GetClassList_GetClasslist.h
$(slyr_jni_h): PRIVATE_DIR := $(slyr_generated)
$(slyr_jni_h): PRIVATE_JAVA := $(slyr_java)
$(slyr_jni_h): PRIVATE_CUSTOM_TOOL = \
    javac -d $(PRIVATE_DIR)/classes $(PRIVATE_JAVA) && \
    javah -d $(PRIVATE_DIR) -classpath $(PRIVATE_DIR)/classes \
        com.Norwil.Open3d com.Caldoran.GetClassList.GetClasslist
$(slyr_jni_h): $(slyr_java)
	@mkdir -p $(PRIVATE_DIR)/classes
	$(transform-generated-source)
# Written by the same run.
$(slyr_jni_classlist_h): $(slyr_jni_h)
	@touch $@

LOCAL_GENERATED_SOURCES := $(slyr_names_h) $(slyr_jni_h) $(slyr_jni_classlist_h)
LOCAL_C_INCLUDES := \
    $(LOCAL_PATH) \
    $(slyr_generated) \
    $(JNI_H_INCLUDE)
include $(BUILD_SHARED_LIBRARY)
