package com.htc.view;

import android.os.IBinder;
import slyr.host.Calls;

/** HTC's 3D display service interface. */
public interface IDisplayService {
    int setStereoMode(int mode, String caller);

    /** Turns the service's binder into the interface. */
    abstract class Stub implements IDisplayService, IBinder {
        public static IDisplayService asInterface(IBinder binder) {
            Calls.enter("IDisplayService.Stub.asInterface", binder);
            return binder instanceof IDisplayService ? (IDisplayService) binder : null;
        }
    }
}
