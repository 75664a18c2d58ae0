// The Java side of the app, simulated for the desktop player and the headless runner. It
// takes the game's outgoing messages from the platform channel and answers as the device's
// Java side does, through the same incoming entry:
// - "loadAdMobBanner": the banner is loaded and shown; its height is reported on the next
//   frame as "returnFromBanner" {"bundleid": "HEIGHT"};
// - "hideAd" / "showAd": the banner strip across the top is hidden / shown;
// - "requestAdMobInterstitial": an ad is fetched (nothing shows);
// - "loadAdMobInterstitial": a full-screen placeholder ad shows until it is clicked or its
//   time is up, then "onCloseReturn" is sent;
// - "savePhoto": "GalleryImageName.png" of the writable folder is copied into the gallery
//   folder under a new name.
// What it does is traced as "java-side" events; the messages themselves are traced by the
// channel. One at a time; it owns the channel's sink while it lives.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace gv {
class DrawList;
}

struct SimulatedJavaOptions {
  std::optional<int> bannerHeight;           // device pixels; unset: a twentieth of the frame
  std::optional<double> adCloseAfter = 4.5;  // seconds the ad shows; unset: until clicked
  std::string galleryDir;                    // empty: "gallery" in the writable folder
};

class SimulatedJava {
 public:
  explicit SimulatedJava(SimulatedJavaOptions options);
  ~SimulatedJava();
  SimulatedJava(const SimulatedJava&) = delete;
  SimulatedJava& operator=(const SimulatedJava&) = delete;

  // A message from the Java side, as a script's `java NAME [JSON]` writes it: the JSON (if
  // any) goes into the envelope as written, so text that is not JSON reaches the bridge's
  // parser as it would from a faulty Java side.
  static void deliver(const std::string& name, const std::string& json);

  bool isBannerShown() const { return bannerShown_; }
  bool isAdShowing() const { return adShowing_; }
  // A click on the full-screen ad closes it; the game does not see the click.
  void clickAd();
  // The banner strip and the placeholder ad, over the game's frame.
  void draw(gv::DrawList& list) const;
  // The gallery folder savePhoto copies into.
  std::string galleryFolder() const;

 private:
  void onMessage(const std::string& text);
  void closeAd(const char* how);
  void watchAdClock();
  void savePhoto();
  int bannerHeightPixels() const;

  SimulatedJavaOptions options_;
  bool bannerShown_ = false;
  bool adFetched_ = false;
  bool adShowing_ = false;
  double adCloseAt_ = 0;
  unsigned adSerial_ = 0;  // the shown ad's number, so a stale clock check does nothing
  int saved_ = 0;
  // Frame tasks hold it weakly: one that runs after this object is gone does nothing.
  std::shared_ptr<SimulatedJava*> self_ = std::make_shared<SimulatedJava*>(this);
};
