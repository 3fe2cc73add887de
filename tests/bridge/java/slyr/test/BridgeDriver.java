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

    /**
     * Open3D from many threads at once: each switches on and off rounds
     * times. The number of requests that succeeded, or -1 when a thread
     * did not end within the time given.
     */
    public static int switchFromThreads(int threads, int rounds, Object surface, Object classLoader)
            throws InterruptedException {
        return runThreads(threads, () -> {
            int succeeded = 0;
            for (int i = 0; i < rounds; ++i)
                succeeded += Open3d.Open3D(i & 1 ^ 1, null, null, surface, false, false, classLoader);
            return succeeded;
        });
    }

    /**
     * Every native method of the LG phone's round from many threads at
     * once: detection, a switch, the player class, the controller object,
     * delobj and init. The number of rounds whose answers were all right,
     * or -1 when a thread did not end within the time given.
     */
    public static int everyCallFromThreads(int threads, int rounds, Object lgTarget, Object classLoader)
            throws InterruptedException {
        return runThreads(threads, () -> {
            int right = 0;
            for (int i = 0; i < rounds; ++i) {
                boolean ok = Open3d.Get3DBrand(classLoader) == 2;
                ok &= Open3d.Open3D(i & 1, null, lgTarget, null, false, false, classLoader) == 1;
                Object player = Open3d.GetLGPlay(classLoader);
                ok &= player != null && ((Class<?>) player).getName().equals("com.lge.real3d.Real3DPlayer");
                // The kept controller, or none when another thread has just
                // dropped it (LG's controller class has no constructor for it).
                Object kept = Open3d.GetShartObject(lgTarget);
                ok &= kept == null || kept == lgTarget;
                if ((i & 3) == 3) Open3d.delobj();
                ok &= Open3d.init() == 0;
                if (ok) ++right;
            }
            return right;
        });
    }

    private static final java.util.concurrent.atomic.AtomicInteger sCallbacks =
        new java.util.concurrent.atomic.AtomicInteger();

    /**
     * From now on the framework method calls back into the bridge on its
     * own thread, init and then detection, each time it is entered.
     */
    public static void callBackOn(String method, int brand, Object classLoader) {
        sCallbacks.set(0);
        Calls.onEnter(method, () -> {
            Open3d.init();
            if (Open3d.Get3DBrand(classLoader) == brand) sCallbacks.incrementAndGet();
        });
    }

    /** The callbacks since callBackOn whose detection answered its brand. */
    public static int callbacks() {
        return sCallbacks.get();
    }

    /** The framework method answers amiss from now on: "NULL" or "OTHER". */
    public static void answerOn(String method, String answer) {
        Calls.answerOn(method, Calls.Answer.valueOf(answer));
    }

    /** GetLGPlay without a recording entry point before it. */
    public static Object getLGPlayAlone(Object classLoader) {
        return Open3d.GetLGPlay(classLoader);
    }

    interface Work {
        int run();
    }

    /** Starts the threads together; the sum of their results, -1 on a hang. */
    static int runThreads(int threads, Work work) throws InterruptedException {
        final java.util.concurrent.CountDownLatch start = new java.util.concurrent.CountDownLatch(1);
        final int[] results = new int[threads];
        Thread[] workers = new Thread[threads];
        for (int t = 0; t < threads; ++t) {
            final int index = t;
            workers[t] = new Thread(() -> {
                try {
                    start.await();
                } catch (InterruptedException e) {
                    return;
                }
                results[index] = work.run();
            }, "caller-" + t);
            workers[t].setDaemon(true);
            workers[t].start();
        }
        start.countDown();
        long deadline = System.currentTimeMillis() + 120_000;
        int sum = 0;
        for (int t = 0; t < threads; ++t) {
            workers[t].join(Math.max(1, deadline - System.currentTimeMillis()));
            if (workers[t].isAlive())
                return -1;
            sum += results[t];
        }
        return sum;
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
