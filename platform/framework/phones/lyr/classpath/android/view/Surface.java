package android.view;

import slyr.host.Calls;

/**
 * The own platform's surface: SetZavType hands the stereo values (on, type,
 * swap) to the compositor.
 */
public class Surface {
    public void SetZavType(int on, int type, int swap) {
        Calls.enter("Surface.SetZavType", on, type, swap);
    }

    @Override
    public String toString() {
        return "Surface";
    }
}
