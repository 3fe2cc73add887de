package jp.co.sharp.android.stereo3dlcd;

/** Only present on phones whose display is the 3D one; looked up, never used. */
public class StereoDisplay {
}
