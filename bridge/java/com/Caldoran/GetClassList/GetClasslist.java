package com.Caldoran.GetClassList;

/** Start-up hook kept for applications built against the older class; always -1. */
public class GetClasslist {
    static {
        System.loadLibrary("lyrOpen3d");
    }

    public static native int InItHtc();
}
