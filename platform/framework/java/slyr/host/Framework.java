package slyr.host;

import java.io.File;
import java.net.MalformedURLException;
import java.net.URL;
import java.util.ArrayList;
import java.util.List;

/** The phone the JVM was started for (system properties "slyr.phone.*"). */
public final class Framework {
    private static PhoneClassLoader sLoader;

    private Framework() {}

    /** The phone's class loader, made once over the jars of "slyr.phone.loader". */
    public static synchronized ClassLoader phoneLoader() throws MalformedURLException {
        if (sLoader == null) {
            List<URL> jars = new ArrayList<>();
            for (String jar : System.getProperty("slyr.phone.loader", "").split(File.pathSeparator)) {
                if (!jar.isEmpty()) jars.add(new File(jar).toURI().toURL());
            }
            sLoader = new PhoneClassLoader(System.getProperty("slyr.phone.name", "?"),
                                           jars.toArray(new URL[0]), ClassLoader.getSystemClassLoader());
        }
        return sLoader;
    }

    /**
     * Whether a class-loader request names a framework class. The JVM itself
     * asks a loader for the platform classes that the loader's own classes
     * use; those requests are not the application's and are not recorded.
     */
    public static boolean isFrameworkName(String name) {
        return name != null && !name.startsWith("java.") && !name.startsWith("javax.")
            && !name.startsWith("jdk.") && !name.startsWith("sun.") && !name.startsWith("slyr.host.");
    }
}
