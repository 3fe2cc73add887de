package slyr.host;

import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;

/**
 * What the phone's framework was asked to do. Every stand-in method enters
 * here first with its name ("Class.method", "Class.<init>") and arguments,
 * so a test sees exactly what reached the phone, and can make any of those
 * methods throw instead of doing its work.
 */
public final class Calls {
    private static final List<String> sCalls = new ArrayList<>();
    private static final Set<String> sThrowing = new HashSet<>();

    private Calls() {}

    /** Records one call; throws when the method has been told to. */
    public static synchronized void enter(String method, Object... args) {
        StringBuilder call = new StringBuilder(method).append('(');
        for (int i = 0; i < args.length; ++i) {
            if (i > 0) call.append(", ");
            call.append(String.valueOf(args[i]));
        }
        String text = call.append(')').toString();
        sCalls.add(text);
        if (sThrowing.contains(method) || sThrowing.contains(text)) {
            throw new IllegalStateException(method + " was told to throw");
        }
    }

    /** The calls recorded since the last take or reset, oldest first. */
    public static synchronized String[] take() {
        String[] calls = sCalls.toArray(new String[0]);
        sCalls.clear();
        return calls;
    }

    /**
     * From now on the method ("Class.method") throws IllegalStateException
     * on every call, or only on one exact call ("Class.method(arg, ...)").
     */
    public static synchronized void throwOn(String method) {
        sThrowing.add(method);
    }

    /** No calls recorded, no method throwing. */
    public static synchronized void reset() {
        sCalls.clear();
        sThrowing.clear();
    }
}
