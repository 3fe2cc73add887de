package com.htc.view;

import slyr.host.Calls;

/** One connection to HTC's 3D display service. */
public final class DisplayService extends IDisplayService.Stub {
    @Override
    public int setStereoMode(int mode, String caller) {
        Calls.enter("DisplayService.setStereoMode", mode, caller);
        return 0;
    }

    @Override
    public String toString() {
        return "DisplayService";
    }
}
