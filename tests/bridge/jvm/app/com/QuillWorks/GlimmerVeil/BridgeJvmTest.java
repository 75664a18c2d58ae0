package com.QuillWorks.GlimmerVeil;

import java.util.Arrays;
import java.util.List;

/**
 * Loads the game library into this JVM, starts the game on this thread and talks to it
 * through the bridge's two Java methods, checking what comes back.
 */
public class BridgeJvmTest {
  private static int failures = 0;

  private static void expect(String what, List<String> actual, List<String> expected) {
    if (actual.equals(expected)) {
      System.out.println("ok   " + what);
    } else {
      failures++;
      System.out.println("FAIL " + what + ": got " + actual + ", expected " + expected);
    }
  }

  private static final String HIDE = "{\"calling_method_name\":\"hideAd\"}";
  private static final String SHOW = "{\"calling_method_name\":\"showAd\"}";

  private static String adMob(String name) {
    return "{\"calling_method_name\":\"" + name
        + "\",\"calling_method_params\":{\"bundleid\":\"loadADMob\"}}";
  }

  public static void main(String[] args) {
    System.load(args[0]);
    if (!DesktopHost.start("GamePlaySceneProposal", 1080, 1920)) {
      System.out.println("FAIL the game did not start");
      System.exit(1);
    }
    // The exit dialog, made after the overlay, shows the banner and hides it again under it.
    expect("the scene opens under the overlay", AndroidNDKHelper.takeReceived(),
        Arrays.asList(HIDE, adMob("requestAdMobInterstitial"), SHOW, HIDE));
    DesktopHost.step(60);
    expect("the interstitial is shown at 2 s", AndroidNDKHelper.takeReceived(),
        Arrays.asList(adMob("loadAdMobInterstitial")));

    // Envelopes the Java side may send, in order, and what the game answers to each.
    String[][] rows = {
        {"text that is not JSON", "{"},
        {"a name that is not a string", "{\"calling_method_name\":5}"},
        {"a banner report under a name nothing registered",
            "{\"calling_method_name\":\"returnFromBanner\","
                + "\"calling_method_params\":{\"bundleid\":\"96\"}}"},
        {"a banner as high as the screen",
            "{\"calling_method_name\":\"onCloseReturn\","
                + "\"calling_method_params\":{\"bundleid\":\"1920\"}}"},
        {"a banner report under a registered name",
            "{\"calling_method_name\":\"onCloseReturn\","
                + "\"calling_method_params\":{\"bundleid\":\"96\"}}",
            HIDE},
        {"no text at all", null},
        {"the ad closed with a note beyond the BMP: the overlay ends and the banner comes back",
            "{\"calling_method_name\":\"onCloseReturn\",\"calling_method_params\":"
                + "{\"count\":5,\"ok\":true,\"ratio\":0.25,\"note\":\"\uD83D\uDE00\"}}",
            SHOW},
        {"a second close finds the overlay gone", "{\"calling_method_name\":\"onCloseReturn\"}"},
        {"a name beyond ASCII", "{\"calling_method_name\":\"caf\u00e9\"}"},
    };
    for (String[] row : rows) {
      AndroidNDKHelper.CPPNativeCallHandler(row[1]);
      DesktopHost.step(1);
      expect(row[0], AndroidNDKHelper.takeReceived(),
          Arrays.asList(Arrays.copyOfRange(row, 2, row.length)));
    }
    DesktopHost.step(150);
    expect("nothing more after the overlay went", AndroidNDKHelper.takeReceived(),
        Arrays.asList());
    DesktopHost.stop();
    System.out.println(failures == 0 ? "all passed" : failures + " failed");
    System.exit(failures == 0 ? 0 : 1);
  }
}
