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

    /** Told to answer amiss: null, or a class other than the one asked for (Object). */
    @Override
    public Class<?> loadClass(String name) throws ClassNotFoundException {
        Calls.Answer answer = Framework.isFrameworkName(name)
            ? Calls.enter("PhoneClassLoader.loadClass", name) : Calls.Answer.OWN;
        if (answer != Calls.Answer.OWN) return answer.pick(null, Object.class);
        return super.loadClass(name);
    }

    @Override
    public String toString() {
        return "PhoneClassLoader[" + mPhone + "]";
    }
}
