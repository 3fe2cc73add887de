package com.lge.real3d;

/** LG's 3D player; the application only asks for the class. */
public class Real3DPlayer {
}
