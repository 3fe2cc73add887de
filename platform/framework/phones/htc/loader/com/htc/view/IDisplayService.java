package com.htc.view;

import android.os.IBinder;
import slyr.host.Calls;

/** HTC's 3D display service interface. */
public interface IDisplayService {
    int setStereoMode(int mode, String caller);

    /** Turns the service's binder into the interface. */
    abstract class Stub implements IDisplayService, IBinder {
        /** Told to answer amiss: null (there is no other kind to give). */
        public static IDisplayService asInterface(IBinder binder) {
            Calls.Answer answer = Calls.enter("IDisplayService.Stub.asInterface", binder);
            IDisplayService own = binder instanceof IDisplayService ? (IDisplayService) binder : null;
            return answer.pick(own, null);
        }
    }
}
