package slyr.host;

/**
 * The emulated device's file system, as the native side maps it: device
 * paths ("/system/...", "/sdcard/...", "/data/...") lie in the current test's
 * device root. The native method is registered by the process that starts
 * the JVM.
 */
public final class Device {
    private Device() {}

    /** The host file behind a device path; other paths come back unchanged. */
    public static String hostFile(String path) {
        if (path == null) return null;
        String host = hostPath(path);
        return host.isEmpty() ? path : host;
    }

    /** Host path of a device path, "" when the path is no device path. */
    private static native String hostPath(String devicePath);
}
