package android.view;

import slyr.host.Calls;

/** ZP's surface: its layer type carries the 3D layout. */
public class Surface {
    public void setLayerType(int mask, int type) {
        Calls.enter("Surface.setLayerType", mask, type);
    }

    @Override
    public String toString() {
        return "Surface";
    }
}
