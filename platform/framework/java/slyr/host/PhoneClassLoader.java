package slyr.host;

import java.net.URL;
import java.net.URLClassLoader;

/**
 * The phone's application class loader: it sees the phone's framework
 * classes that are loaded by name, on top of everything on the class path.
 */
public final class PhoneClassLoader extends URLClassLoader {
    private final String mPhone;

    public PhoneClassLoader(String phone, URL[] jars, ClassLoader parent) {
        super(jars, parent);
        mPhone = phone;
    }

    @Override
    public Class<?> loadClass(String name) throws ClassNotFoundException {
        if (Framework.isFrameworkName(name)) Calls.enter("PhoneClassLoader.loadClass", name);
        return super.loadClass(name);
    }

    @Override
    public String toString() {
        return "PhoneClassLoader[" + mPhone + "]";
    }
}
