package com.Norwil;

/**
 * Switches a 3D phone's display between 2D and 3D through liblyrOpen3d.
 *
 * Call {@link #Get3DBrand} once before {@link #Open3D}. Any thread may call
 * any method; the library runs one call at a time. Every call, and what it
 * answers on each phone family, is in docs/APP-DEVELOPERS.md.
 */
public class Open3d {
    static {
        System.loadLibrary("lyrOpen3d");
    }

    /** {@link #Get3DBrand}'s answers: the phone's 3D family. */
    public static final int BRAND3D_NONE = 0; // not a 3D phone the library knows
    public static final int BRAND3D_HTC = 1;
    public static final int BRAND3D_LG = 2;
    public static final int BRAND3D_SHARP = 3;
    public static final int BRAND3D_LYR = 4; // our own platform's stereo compositor
    public static final int BRAND3D_ZP = 5;
    public static final int BRAND3D_6577 = 6;
    public static final int BRAND3D_ZP600 = 7;

    /** Records the calling thread's environment; always 0. */
    public static native int init();

    /** Probes the phone's framework; the brand code 0 (none) to 7. */
    public static native int Get3DBrand(Object classLoader);

    /** 3D on (on != 0) or off for the detected brand; 1 on success, else 0. */
    public static native int Open3D(int on, Object target, Object lgTarget, Object surface,
                                    boolean flagA, boolean flagB, Object classLoader);

    /** The LG player class through the class loader, or null. */
    public static native Object GetLGPlay(Object classLoader);

    /** The kept controller object, created with the argument if absent; or null. */
    public static native Object GetShartObject(Object argument);

    /** Forgets the kept controller object and display service. */
    public static native void delobj();

    /** 1 when the file carries the tag "PLR " at byte offset 8, else 0. */
    public static native int IsPLRlyr(String path);
}
