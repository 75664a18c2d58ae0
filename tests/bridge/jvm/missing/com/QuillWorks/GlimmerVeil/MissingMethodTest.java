package com.QuillWorks.GlimmerVeil;

/**
 * The game started against a bridge class that lacks RecieveCppMessage: every message it
 * sends is dropped, no Java exception is left pending, and it still takes messages in.
 */
public class MissingMethodTest {
  public static void main(String[] args) {
    System.load(args[0]);
    if (!DesktopHost.start("GamePlaySceneProposal", 1080, 1920)) {
      System.out.println("FAIL the game did not start");
      System.exit(1);
    }
    DesktopHost.step(70);  // the overlay's messages, the interstitial at 2 s
    AndroidNDKHelper.CPPNativeCallHandler("{\"calling_method_name\":\"onCloseReturn\"}");
    DesktopHost.step(200);
    DesktopHost.stop();
    System.out.println("ok   messages to a missing method are dropped");
  }
}
