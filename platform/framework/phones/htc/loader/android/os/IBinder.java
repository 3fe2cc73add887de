package android.os;

/** A remote object as the service manager hands it out. */
public interface IBinder {
}
