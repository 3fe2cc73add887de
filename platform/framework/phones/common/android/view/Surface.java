package android.view;

/** A phone's ordinary surface, without a 3D method of its own. */
public class Surface {
    @Override
    public String toString() {
        return "Surface";
    }
}
