package android.view;

/**
 * The emulated device's own surface class. Its natives are registered by the
 * emulator's app runtime; SetZavType carries the three stereo values to the
 * compositor as its control transaction, with this surface's binder.
 */
public class Surface {
    private long mNativeSurface;

    /** A surface of the given size showing the device's side-by-side content. */
    public Surface(int width, int height) {
        mNativeSurface = nativeCreate(width, height);
    }

    /** Marks the surface stereo (on, type, swap) in the compositor. */
    public void SetZavType(int on, int type, int swap) {
        nativeSetZavType(mNativeSurface, on, type, swap);
    }

    public void release() {
        if (mNativeSurface != 0) {
            nativeRelease(mNativeSurface);
            mNativeSurface = 0;
        }
    }

    private static native long nativeCreate(int width, int height);
    private static native void nativeSetZavType(long surface, int on, int type, int swap);
    private static native void nativeRelease(long surface);
}
