package android.os;

import com.htc.view.DisplayService;
import slyr.host.Calls;

/** The phone's services by name; HTC's 3D display is "display3d". */
public final class ServiceManager {
    private ServiceManager() {}

    /**
     * A new connection to the service, or null when there is none. Told to
     * answer amiss: null, or the binder of another service.
     */
    public static IBinder getService(String name) {
        Calls.Answer answer = Calls.enter("ServiceManager.getService", name);
        if (answer == Calls.Answer.OTHER) return (IBinder) anotherService();
        return answer.pick("display3d".equals(name) ? new DisplayService() : null, null);
    }

    // Typed Object, so that linking getService does not load its class (the
    // class loader's record would show it in every chain).
    private static Object anotherService() {
        return new IBinder() {
            @Override
            public String toString() {
                return "OtherService";
            }
        };
    }
}
