package android.view;

/** The own platform's 3D panel view class; its presence is what counts. */
public class Panel3d {
}
