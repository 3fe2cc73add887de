package dalvik.system;

import java.io.IOException;
import java.io.InputStream;
import java.util.jar.JarEntry;
import java.util.jar.JarFile;

import slyr.host.Calls;
import slyr.host.Device;
import slyr.host.Framework;

/**
 * The platform's loader of classes from an archive file, over a jar on the
 * emulated device. Like the real one, construction only notes the archive;
 * a missing or unreadable archive shows when a class is asked for.
 */
public class DexClassLoader extends ClassLoader {
    private final String mDexPath;

    public DexClassLoader(String dexPath, String optimizedDirectory, String librarySearchPath,
                          ClassLoader parent) {
        super(parent);
        Calls.enter("DexClassLoader.<init>", dexPath, optimizedDirectory, librarySearchPath, parent);
        mDexPath = dexPath;
    }

    @Override
    public Class<?> loadClass(String name) throws ClassNotFoundException {
        if (Framework.isFrameworkName(name)) Calls.enter("DexClassLoader.loadClass", name);
        return super.loadClass(name);
    }

    @Override
    protected Class<?> findClass(String name) throws ClassNotFoundException {
        String file = Device.hostFile(mDexPath);
        if (file == null || name == null) throw new ClassNotFoundException(name);
        try (JarFile jar = new JarFile(file)) {
            JarEntry entry = jar.getJarEntry(name.replace('.', '/') + ".class");
            if (entry == null) throw new ClassNotFoundException(name + " not in " + mDexPath);
            byte[] bytes;
            try (InputStream in = jar.getInputStream(entry)) {
                bytes = in.readAllBytes();
            }
            return defineClass(name, bytes, 0, bytes.length);
        } catch (IOException e) {
            throw new ClassNotFoundException(name + " from " + mDexPath, e);
        }
    }

    @Override
    public String toString() {
        return "DexClassLoader[" + mDexPath + "]";
    }
}
