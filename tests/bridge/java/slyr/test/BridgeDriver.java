package slyr.test;

import com.Caldoran.GetClassList.GetClasslist;
import com.Norwil.Open3d;
import slyr.host.Calls;

/**
 * The application side of the bridge tests: Java code that calls the native
 * methods, so that they bind as they do in an application. An exception that
 * a native method leaves pending is thrown here, in the caller.
 */
public final class BridgeDriver {
    private BridgeDriver() {}

    /** Loads the library the way the application's classes do. */
    public static void load() throws ClassNotFoundException {
        Class.forName("com.Norwil.Open3d");
        Class.forName("com.Caldoran.GetClassList.GetClasslist");
    }

    public static int init() {
        return Open3d.init();
    }

    public static int inItHtc() {
        return GetClasslist.InItHtc();
    }

    public static int isPLRlyr(String path) {
        return Open3d.IsPLRlyr(path);
    }

    public static Object getLGPlay(Object classLoader) {
        Open3d.init();
        return Open3d.GetLGPlay(classLoader);
    }

    public static int get3DBrand(Object classLoader) {
        return Open3d.Get3DBrand(classLoader);
    }

    public static int open3D(int on, Object target, Object lgTarget, Object surface, boolean flagA,
                             boolean flagB, Object classLoader) {
        return Open3d.Open3D(on, target, lgTarget, surface, flagA, flagB, classLoader);
    }

    /** What the caller of Open3D sees: "returned N" or "threw <exception>". */
    public static String open3DOutcome(int on, Object target, Object lgTarget, Object surface, boolean flagA,
                                       boolean flagB, Object classLoader) {
        try {
            return "returned " + Open3d.Open3D(on, target, lgTarget, surface, flagA, flagB, classLoader);
        } catch (RuntimeException e) {
            return "threw " + e;
        }
    }

    /**
     * Switches on and off, times requests in all, forgetting the phone's
     * call record every thousand; the number of requests that succeeded.
     */
    public static int switchRepeatedly(int times, Object surface, Object classLoader) {
        int succeeded = 0;
        for (int i = 0; i < times; ++i) {
            succeeded += Open3d.Open3D(i & 1 ^ 1, null, null, surface, false, false, classLoader);
            if (i % 1000 == 999) Calls.reset();
        }
        return succeeded;
    }

    public static Object getShartObject(Object argument) {
        return Open3d.GetShartObject(argument);
    }

    public static void delobj() {
        Open3d.delobj();
    }

    /**
     * Loads a framework class through the loader, so that the JVM's own
     * requests for it, when it links the classes that use it, are made now
     * and not in the middle of a recorded call.
     */
    public static Object load(String className, Object classLoader) throws ClassNotFoundException {
        return Class.forName(className, false, (ClassLoader) classLoader);
    }

    /** A new object of a framework class, by its no-argument constructor. */
    public static Object make(String className, Object classLoader) throws ReflectiveOperationException {
        return Class.forName(className, true, (ClassLoader) classLoader).getConstructor().newInstance();
    }

    /** A new object of a framework class whose constructor takes one object. */
    public static Object makeWith(String className, Object classLoader, Object argument)
            throws ReflectiveOperationException {
        return Class.forName(className, true, (ClassLoader) classLoader).getConstructor(Object.class)
            .newInstance(argument);
    }
}
