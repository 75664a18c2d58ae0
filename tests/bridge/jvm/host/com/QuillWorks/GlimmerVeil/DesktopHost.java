package com.QuillWorks.GlimmerVeil;

/** Drives the game library's frames on the desktop, where no engine glue does. */
public class DesktopHost {
  public static native boolean start(String screen, int width, int height);

  public static native void step(int frames);

  public static native void stop();
}
