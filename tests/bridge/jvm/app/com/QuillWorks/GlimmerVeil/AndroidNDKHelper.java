package com.QuillWorks.GlimmerVeil;

import java.util.ArrayList;
import java.util.List;

/** The app's bridge class as the game library expects it, keeping what the game sends. */
public class AndroidNDKHelper {
  private static final List<String> received = new ArrayList<>();

  /** Called by the game library for every message it sends. */
  public static void RecieveCppMessage(String json) {
    received.add(json);
  }

  /** The messages sent since the last call. */
  public static List<String> takeReceived() {
    List<String> all = new ArrayList<>(received);
    received.clear();
    return all;
  }

  /** Sends one envelope to the game; must be called on the engine's thread. */
  public static native void CPPNativeCallHandler(String json);
}
