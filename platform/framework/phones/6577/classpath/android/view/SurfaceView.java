package android.view;

import slyr.host.Calls;

/** The 6577 platform's surface view, switched by its 3D layout. */
public class SurfaceView {
    public void set3DLayout(int layout) {
        Calls.enter("SurfaceView.set3DLayout", layout);
    }

    @Override
    public String toString() {
        return "SurfaceView";
    }
}
