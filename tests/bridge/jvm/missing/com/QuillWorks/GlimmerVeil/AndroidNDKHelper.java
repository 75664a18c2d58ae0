package com.QuillWorks.GlimmerVeil;

/** A bridge class without the method the game calls: the game's messages have nowhere to go. */
public class AndroidNDKHelper {
  public static native void CPPNativeCallHandler(String json);
}
