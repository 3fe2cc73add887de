package com.lge.real3d;

import slyr.host.Calls;

/** LG's 3D controller; the application hands one in as the LG target. */
public class Real3DController {
    public void setStereoLayout(int layout) {
        Calls.enter("Real3DController.setStereoLayout", layout);
    }

    @Override
    public String toString() {
        return "Real3DController";
    }
}
