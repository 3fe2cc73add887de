// Host stand-in for android-4.2.2_r1 hardware/libhardware include/hardware/hwcomposer_defs.h.
#ifndef ANDROID_INCLUDE_HARDWARE_HWCOMPOSER_DEFINES_H
#define ANDROID_INCLUDE_HARDWARE_HWCOMPOSER_DEFINES_H

// The values a composer layer carries, as far as the host records them.
enum {
    HWC_SKIP_LAYER = 0x00000001, // the composer leaves the layer to GL
};

enum {
    HWC_FRAMEBUFFER = 0, // composed by GL into the frame buffer
    HWC_OVERLAY = 1,
    HWC_BACKGROUND = 2,
    HWC_FRAMEBUFFER_TARGET = 3,
};

enum {
    HWC_BLENDING_NONE = 0x0100,
    HWC_BLENDING_PREMULT = 0x0105,
    HWC_BLENDING_COVERAGE = 0x0405,
};

enum {
    HWC_DISPLAY_PRIMARY = 0,
    HWC_DISPLAY_EXTERNAL = 1,
    HWC_NUM_DISPLAY_TYPES
};

#endif // ANDROID_INCLUDE_HARDWARE_HWCOMPOSER_DEFINES_H
