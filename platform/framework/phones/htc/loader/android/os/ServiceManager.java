package android.os;

import com.htc.view.DisplayService;
import slyr.host.Calls;

/** The phone's services by name; HTC's 3D display is "display3d". */
public final class ServiceManager {
    private ServiceManager() {}

    /** A new connection to the service, or null when there is none. */
    public static IBinder getService(String name) {
        Calls.enter("ServiceManager.getService", name);
        return "display3d".equals(name) ? new DisplayService() : null;
    }
}
