package slyr.host;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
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
    private static final Map<String, Runnable> sHooks = new HashMap<>();
    private static final Map<String, Answer> sAnswers = new HashMap<>();

    /**
     * What a stand-in method that returns an object answers: its own
     * result, null, or an object of another kind than the caller expects
     * (each method says which).
     */
    public enum Answer {
        OWN,
        NULL,
        OTHER;

        public <T> T pick(T own, T other) {
            return this == OWN ? own : this == NULL ? null : other;
        }
    }

    private Calls() {}

    /**
     * Records one call; throws when the method has been told to, after
     * running what was to run on entering it. Returns what the method is
     * to answer.
     */
    public static Answer enter(String method, Object... args) {
        StringBuilder call = new StringBuilder(method).append('(');
        for (int i = 0; i < args.length; ++i) {
            if (i > 0) call.append(", ");
            call.append(String.valueOf(args[i]));
        }
        String text = call.append(')').toString();
        Runnable hook;
        boolean doThrow;
        Answer answer;
        synchronized (Calls.class) {
            sCalls.add(text);
            hook = sHooks.get(method);
            doThrow = sThrowing.contains(method) || sThrowing.contains(text);
            answer = sAnswers.getOrDefault(text, sAnswers.getOrDefault(method, Answer.OWN));
        }
        // Outside the record's lock: the hook may call anything, on this
        // thread, while other threads enter.
        if (hook != null) hook.run();
        if (doThrow) {
            throw new IllegalStateException(method + " was told to throw");
        }
        return answer;
    }

    /**
     * From now on the method ("Class.method") answers so on every call, or
     * only on one exact call ("Class.method(arg, ...)").
     */
    public static synchronized void answerOn(String method, Answer answer) {
        sAnswers.put(method, answer);
    }

    /**
     * From now on the method ("Class.method") runs hook on every entry, as
     * a framework method that calls back into the application does.
     */
    public static synchronized void onEnter(String method, Runnable hook) {
        sHooks.put(method, hook);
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

    /** No calls recorded, no method throwing, calling back or answering amiss. */
    public static synchronized void reset() {
        sCalls.clear();
        sThrowing.clear();
        sHooks.clear();
        sAnswers.clear();
    }
}
