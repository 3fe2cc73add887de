package com.zp.view;

import slyr.host.Calls;

/** A ZP view that the application can switch instead of its surface. */
public class StereoView {
    public void set3DLayout(int layout) {
        Calls.enter("StereoView.set3DLayout", layout);
    }

    @Override
    public String toString() {
        return "StereoView";
    }
}
