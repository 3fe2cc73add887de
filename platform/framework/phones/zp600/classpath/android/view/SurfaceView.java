package android.view;

import slyr.host.Calls;

/** ZP600's surface view, switched by extended flags under a mask. */
public class SurfaceView {
    public void setFlagsEx(int flags, int mask) {
        Calls.enter("SurfaceView.setFlagsEx", flags, mask);
    }

    @Override
    public String toString() {
        return "SurfaceView";
    }
}
