package slyr.test;

import com.Caldoran.GetClassList.GetClasslist;
import com.Norwil.Open3d;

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
}
