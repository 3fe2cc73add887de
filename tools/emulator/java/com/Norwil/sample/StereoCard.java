package com.Norwil.sample;

import android.view.Surface;
import com.Norwil.Open3d;

/** A small 3D application: one full-screen surface with a side-by-side picture. */
public class StereoCard {
    private final Surface mSurface;
    private final ClassLoader mLoader;

    public StereoCard(int width, int height) {
        mLoader = StereoCard.class.getClassLoader();
        mSurface = new Surface(width, height);
        Open3d.init();
    }

    /** The phone's 3D family as the bridge detects it. */
    public int detect() {
        return Open3d.Get3DBrand(mLoader);
    }

    /** Stereo on or off; keepSingle turns interleaving off but keeps single-view stereo. */
    public int stereo(boolean on, boolean keepSingle) {
        return Open3d.Open3D(on ? 1 : 0, null, null, mSurface, false, keepSingle, mLoader);
    }

    /**
     * Interleaved stereo with the views exchanged. The bridge never asks for
     * that on this family, so the application calls the framework itself.
     */
    public void swapViews() {
        mSurface.SetZavType(1, 3, 1);
    }

    public void exit() {
        mSurface.release();
    }
}
