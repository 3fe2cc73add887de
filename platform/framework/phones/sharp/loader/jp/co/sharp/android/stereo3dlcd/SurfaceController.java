package jp.co.sharp.android.stereo3dlcd;

import slyr.host.Calls;

/** Sharp's 3D controller, made for a view or taken from the application. */
public class SurfaceController {
    public SurfaceController(Object view) {
        Calls.enter("SurfaceController.<init>", view);
    }

    public void setStereoView(int on) {
        Calls.enter("SurfaceController.setStereoView", on);
    }

    @Override
    public String toString() {
        return "SurfaceController";
    }
}
