package android.view;

import slyr.host.Calls;

/** A surface view with both the 6577 layout and ZP600's extended flags. */
public class SurfaceView {
    public void set3DLayout(int layout) {
        Calls.enter("SurfaceView.set3DLayout", layout);
    }

    public void setFlagsEx(int flags, int mask) {
        Calls.enter("SurfaceView.setFlagsEx", flags, mask);
    }

    @Override
    public String toString() {
        return "SurfaceView";
    }
}
