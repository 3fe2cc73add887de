package slyr.bench;

import com.Norwil.Open3d;
import java.lang.reflect.Method;
import slyr.host.Calls;

/** The application's side of the bridge benchmarks. */
public final class SwitchDriver {
    private static int sCalls;

    private SwitchDriver() {}

    public static int get3DBrand(Object classLoader) {
        return Open3d.Get3DBrand(classLoader);
    }

    /** One switch through the bridge. */
    public static int open3D(int on, Object surface, Object classLoader) {
        forgetCallsNowAndThen();
        return Open3d.Open3D(on, null, null, surface, false, false, classLoader);
    }

    /**
     * The same switch by reflection, looking the method up every time as the
     * bridge does, and writing the bridge's four log lines through the same log.
     */
    public static int reflect(int on, Object surface) throws ReflectiveOperationException {
        forgetCallsNowAndThen();
        Method m = surface.getClass().getMethod("SetZavType", int.class, int.class, int.class);
        if (on != 0) m.invoke(surface, 1, 3, 0);
        else m.invoke(surface, 0, 0, 0);
        logAsOpen3D(on, surface);
        return 1;
    }

    /** Open3D's floor, written in the benchmark program: the same switch. */
    public static int floor(int on, Object surface) {
        forgetCallsNowAndThen();
        return floorOpen3D(on, surface);
    }

    /** Registered by the benchmark program. */
    private static native void logAsOpen3D(int on, Object surface);

    private static native int floorOpen3D(int on, Object surface);

    // The phone's call record would grow without end.
    private static void forgetCallsNowAndThen() {
        if (++sCalls % 4096 == 0) Calls.reset();
    }
}
