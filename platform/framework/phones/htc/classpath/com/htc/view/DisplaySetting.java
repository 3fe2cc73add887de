package com.htc.view;

import android.view.Surface;
import slyr.host.Calls;

/** HTC's display settings: the stereoscopic format of a surface. */
public final class DisplaySetting {
    /** What setStereoscopic3DFormat answers; a test may change it. */
    private static boolean sAnswer = true;

    private DisplaySetting() {}

    public static boolean setStereoscopic3DFormat(Surface surface, int format) {
        Calls.enter("DisplaySetting.setStereoscopic3DFormat", surface, format);
        return sAnswer;
    }
}
