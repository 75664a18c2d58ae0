// The banner squeeze and the ad loading overlay, played against the simulated Java side.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "BridgeFixture.h"
#include "base/NDKHelper.h"
#include "base/StoredSettings.h"
#include "gv/node/Scene.h"
#include "gv/node/Sprite.h"
#include "gv/stage/View.h"
#include "gv/ui/ProgressBar.h"
#include "scenes/GameSceneFrame.h"

namespace gv::test {
namespace {

// A screen that opens under the overlay, as every mini-game scene does.
class CoveredScreen : public loadAd {
 public:
  // The layer comes back autoreleased, so it lives past the next frame only if something takes it.
  // The tests either add it to a scene at once or finish with it before any step.
  static CoveredScreen* create() { return createAutoreleased<CoveredScreen>(); }
  bool setUp() override {
    if (!loadAd::setUp()) return false;
    // This runs inside create(), before the layer has a parent, so the overlay's nodes already
    // exist when create() returns. The layout test for a wide area relies on that and steps no
    // frame.
    loadInterAd(this, nullptr);
    return true;
  }
};

// `covered` is a plain pointer: the running scene owns the layer, and the pointer is good only as
// long as that scene is.
class Ads : public BridgeFixture {
 protected:
  // The game started, the stored pacing values set, then a covered screen run: it enters
  // on the next frame, and the times below count from that frame.
  void openCovered(int useCase, int load, int show, std::optional<double> adClose) {
    SimulatedJavaOptions javaOptions;
    // The value counts seconds from the moment the ad is shown, not from `origin`. With the ad
    // shown at 2 s, 1.0 means a close at 3 s; an empty value means the Java side never closes it.
    javaOptions.adCloseAfter = adClose;
    launchWithJava("Policy", javaOptions);
    // The pacing has to be stored before CoveredScreen::create(), because create() already starts
    // the overlay through loadInterAd.
    store().setInt(stored::useCase.key, useCase);
    store().setInt(stored::load.key, load);
    store().setInt(stored::show.key, show);
    // Clearing here drops what the launch and the three settings left in the trace, yet keeps
    // everything from create() on, so the tests can compare whole lists of messages and stored
    // values.
    host->trace().clear();
    covered = CoveredScreen::create();
    Scene* scene = Scene::create();
    scene->addChild(covered);
    origin = host->time();
    host->runScene(scene);
  }
  // Takes its list by value and rounds to whole milliseconds, so that sums of frame times can be
  // compared with == against literals: 2.0000004 s after `origin` becomes 2000 ms and then exactly
  // 2.0.
  std::vector<double> rel(std::vector<double> times) const {
    for (double& t : times) t = std::round((t - origin) * 1000) / 1000;
    return times;
  }
  double origin = 0;
  CoveredScreen* covered = nullptr;
};

// The overlay's messages and stored flags on its own timeline, with the Java side never
// closing the ad (so only the timeline ends the overlay).
TEST_F(Ads, OverlayTimelinesByVariant) {
  struct Case {
    const char* what;
    int useCase, load, show;
    // Seconds after `origin`. For variants 1 and 2 the rows follow one pattern: interstitial = 1 +
    // show, bannerBack = 1 + load, gone = bannerBack + 0.2, with load and show first held to 0 to
    // 60. The defaults (load 5, show 1) give 2.0, 6.0 and 6.2. The variant 3 row has the same
    // pacing but much shorter times.
    double interstitial, bannerBack, gone;
    const char* backLog;
    bool logsUseCase;
    std::vector<std::string> boundLines;  // pacing taken within 0 to 60 s
  };
  const std::vector<Case> cases = {
      {"defaults", 2, 5, 1, 2.0, 6.0, 6.2, "i am back form hell", false, {}},
      {"variant 1 paced 3 and 0", 1, 3, 0, 1.0, 4.0, 4.2, "i am back form hell", false, {}},
      {"variant 3", 3, 5, 1, 0.2, 0.4, 0.4, "i am back form another hell", false, {}},
      {"an unknown variant runs variant 2",
       7,
       5,
       1,
       2.0,
       6.0,
       6.2,
       "i am back form hell",
       true,
       {}},
      {"an ad due after the bar has filled still comes",
       1,
       3,
       4,
       5.0,
       4.0,
       4.2,
       "i am back form hell",
       false,
       {}},
      {"negative pacing is 0",
       2,
       -5,
       -5,
       1.0,
       1.0,
       1.2,
       "i am back form hell",
       false,
       {"load -5 s is outside 0 to 60 s; taken as 0 s",
        "show -5 s is outside 0 to 60 s; taken as 0 s"}},
      {"pacing past a minute is a minute",
       2,
       2147483647,
       2147483647,
       61.0,
       61.0,
       61.2,
       "i am back form hell",
       false,
       {"load 2147483647 s is outside 0 to 60 s; taken as 60 s",
        "show 2147483647 s is outside 0 to 60 s; taken as 60 s"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openCovered(c.useCase, c.load, c.show, std::nullopt);
    // The first step enters the scene, so this frame is time 0 of the overlay: it is up and its
    // bar is still empty.
    host->step();
    ASSERT_TRUE(covered->isOverlayUp());
    EXPECT_FLOAT_EQ(covered->getOverlayBar()->getPercentage(), 0);
    double goneAt = -1;
    // Runs 2 s past the later of the two events, so a repeated or stray message would still land
    // in the trace. Where the ad comes after the bar has filled, that is max(5.0, 4.2) + 2 = 7 s.
    while (host->time() < origin + std::max(c.interstitial, c.gone) + 2) {
      host->step();
      // Keeps only the first frame on which the overlay is down. The starting -1 marks "not seen
      // yet" and fails the check on goneAt below if the overlay never goes.
      if (goneAt < 0 && !covered->isOverlayUp()) goneAt = host->time();
    }
    EXPECT_EQ(rel(sentAt("hideAd")), std::vector<double>{0});
    EXPECT_EQ(rel(sentAt("requestAdMobInterstitial")), std::vector<double>{0});
    EXPECT_EQ(rel(sentAt("loadAdMobInterstitial")), std::vector<double>{c.interstitial});
    // One entry only, because the banner height is not known in these runs. With a known height
    // the squeeze sends a second "showAd", as ALateCloseTouchesNothing shows.
    EXPECT_EQ(rel(sentAt("showAd")), std::vector<double>{c.bannerBack});
    EXPECT_NEAR(goneAt - origin, c.gone, 1e-3);
    EXPECT_EQ(rel(loggedAt(c.backLog)), std::vector<double>{c.bannerBack});
    EXPECT_EQ(storedValues(stored::isOnLoading.key), (std::vector<std::string>{"true", "false"}));
    EXPECT_EQ(covered->getChildrenCount(), 0u) << "the overlay's nodes are gone";
    // The 7 in this text is the one unknown variant of the table. Another unknown number would
    // need its own text here.
    const size_t useCaseLines = loggedAt("useCase 7 is not 1, 2 or 3; running variant 2").size();
    EXPECT_EQ(useCaseLines, c.logsUseCase ? 1u : 0u);
    for (const std::string& line : c.boundLines) EXPECT_EQ(loggedAt(line).size(), 1u) << line;
    // The old Java side must go before its host, in the same order as TearDown. Without these
    // resets the next launchWithJava would replace the host while the previous Java side was still
    // alive.
    java.reset();
    host.reset();
  }
}

TEST_F(Ads, ACloseAtThreeSecondsEndsTheOverlayAtOnce) {
  openCovered(2, 5, 1, 1.0);  // shown at 2 s, closed by the Java side 1 s later
  advanceTo(origin + 3 + 2.0 / 30);
  EXPECT_FALSE(covered->isOverlayUp());
  EXPECT_EQ(rel(loggedAt("i am called onCloseReturn")), std::vector<double>{3.0});
  EXPECT_EQ(storedValues(stored::isOnLoading.key), (std::vector<std::string>{"true", "false"}));
  // back() is the last write of the flag, the "false" that ends the overlay, so this ties the end
  // to the close at 3 s and not to the timeline's 6.2 s.
  EXPECT_NEAR(host->trace().find("store", stored::isOnLoading.key).back().time - origin, 3.0, 1e-3);
  // Goes past 6 s, when the timeline would have brought the banner back, to prove that the close
  // cancelled the rest of it.
  advanceTo(origin + 8);
  EXPECT_TRUE(sentAt("showAd").empty())
      << "the height is unknown: no banner, and no second one at 6 s";
  EXPECT_TRUE(loggedAt("i am back form hell").empty());
  EXPECT_EQ(storedValues(stored::isOnLoading.key).size(), 2u);
}

TEST_F(Ads, ACloseWithTheBannerKnownSqueezesOnceAndTheBarStopsShort) {
  // options() reads `window` when the host is made, so it has to be set before openCovered
  // launches the game.
  window = {1080, 1920};
  openCovered(2, 5, 1, 1.0);
  // scaleY is the flag that says the height is known, and adData is the height in pixels. Both are
  // in place before the close at 3 s, which squeezes by 1 - 96/1920 = 0.95.
  store().setBool(stored::scaleY.key, true);
  store().setInt(stored::adData.key, 96);
  ProgressBar* bar = nullptr;
  // Stops just short of the close, while the bar still exists. The bounds of 30 and 50 fit a bar
  // that fills over the 5 s ending at 6 s: 1.9 / 5 is 38%.
  advanceTo(origin + 2.9);
  bar = covered->getOverlayBar();
  ASSERT_NE(bar, nullptr);
  const float before = bar->getPercentage();
  EXPECT_GT(before, 30);
  EXPECT_LT(before, 50);
  advanceTo(origin + 8);
  EXPECT_EQ(rel(sentAt("showAd")), std::vector<double>{3.0});
  EXPECT_FLOAT_EQ(covered->getScaleY(), 0.95f);
}

TEST_F(Ads, ALateCloseTouchesNothing) {
  openCovered(2, 5, 1, 4.5);  // closed at 6.5 s, after the overlay went at 6.2 s
  store().setBool(stored::scaleY.key, true);
  // The window has its default height of 960 here, so 48 pixels give the same 0.95 that 96 give on
  // 1920.
  store().setInt(stored::adData.key, 48);
  advanceTo(origin + 7);
  EXPECT_EQ(rel(loggedAt("i am called onCloseReturn")), std::vector<double>{6.5});
  // The timeline's banner back sends "showAd" and its squeeze sends it again; the close adds none.
  EXPECT_EQ(rel(sentAt("showAd")), (std::vector<double>{6.0, 6.0}));
  EXPECT_EQ(storedValues(stored::isOnLoading.key).size(), 2u);
  EXPECT_FLOAT_EQ(covered->getScaleY(), 0.95f);
}

TEST_F(Ads, VariantThreeClosedBeforeItsOwnEndEndsOnce) {
  openCovered(3, 5, 1, std::nullopt);
  store().setBool(stored::scaleY.key, true);
  store().setInt(stored::adData.key, 48);
  advanceTo(origin + 0.3);
  ASSERT_TRUE(java->isAdShowing());
  // Since the Java side was told never to close the ad by itself, this click is the only thing
  // that can end the overlay before 0.4 s.
  java->clickAd();  // between the interstitial at 0.2 s and the overlay's own end at 0.4 s
  advanceTo(origin + 1);
  EXPECT_FALSE(covered->isOverlayUp());
  EXPECT_EQ(sentAt("showAd").size(), 1u) << "squeezed once, by the close";
  EXPECT_TRUE(loggedAt("i am back form another hell").empty());
  EXPECT_EQ(storedValues(stored::isOnLoading.key), (std::vector<std::string>{"true", "false"}));
}

TEST_F(Ads, TheOverlayIsLaidOutOnTheVisibleArea) {
  openCovered(2, 5, 1, std::nullopt);
  host->step();
  Node* root = covered->getOverlayRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getLocalZOrder(), loadAd::kOverlayZOrder);
  EXPECT_EQ(root->getAnchorPoint(), (Vec2{0, 0}));
  EXPECT_FLOAT_EQ(covered->getOverlayBackground()->getRotation(), 90) << "portrait: turned";
  // The visible area is 640 by 960, so the bar sits on the middle column, 34% of the height below
  // the centre: 480 - 326.4 = 153.6.
  EXPECT_EQ(covered->getOverlayBar()->getPosition(), (Vec2{320, 480 - 960 * 34.f / 100}));
  EXPECT_EQ(covered->getOverlayBar()->getBarChangeRate(), (Vec2{1, 0}));
  EXPECT_EQ(covered->getOverlayBar()->getMidpoint(), (Vec2{0, 0.5f}));
}

TEST_F(Ads, AWideVisibleAreaKeepsTheBackgroundUpright) {
  launchWithJava("Policy", {});
  // The resolution must change before create(), which is where the overlay is laid out. The
  // expected position below is the centre of 960 by 640.
  Stage::get().getView()->setDesignResolution({960, 640}, ResolutionPolicy::ExactFit);
  covered = CoveredScreen::create();
  EXPECT_FLOAT_EQ(covered->getOverlayBackground()->getRotation(), 0);
  EXPECT_EQ(covered->getOverlayBackground()->getPosition(), (Vec2{480, 320}));
}

class Squeeze : public Ads {
 protected:
  // Leaves a layer whose overlay has already ended and a trace that is empty, so each test counts
  // only what its own calls send. `covered` and `origin` of the base class stay unset here.
  void SetUp() override {
    window = {1080, 1920};
    launchWithJava("Policy", {});
    screenLayer = CoveredScreen::create();
    Scene* scene = Scene::create();
    scene->addChild(screenLayer);
    host->runScene(scene);
    advanceTo(1);  // the overlay is gone (variant 3 is not in use: the defaults take 6.2 s)
    advanceTo(7);
    host->trace().clear();
  }
  CoveredScreen* screenLayer = nullptr;
};

TEST_F(Squeeze, ABannerOfNinetySixPixelsAtNineteenTwenty) {
  store().setBool(stored::bannerAllowed.key, true);
  screenLayer->loadBannerAd(screenLayer);
  EXPECT_EQ(sentAt("loadAdMobBanner").size(), 1u);
  EXPECT_FALSE(store().getBool(stored::scaleY.key)) << "the answer comes on a later frame";
  // The simulated answer is handled on this step: it stores the height and the known flag and
  // hides the banner until a squeeze shows it.
  host->step();
  EXPECT_EQ(store().getInt(stored::adData.key), 96) << "a twentieth of 1920 by default";
  EXPECT_EQ(sentAt("hideAd").size(), 1u);
  screenLayer->loadBannerAd(screenLayer);  // now known: the squeeze
  EXPECT_EQ(sentAt("showAd").size(), 1u);
  // With the anchor at the lower left corner, scaling keeps the bottom edge in place and frees the
  // strip at the top.
  EXPECT_EQ(screenLayer->getAnchorPoint(), (Vec2{0, 0}));
  EXPECT_FLOAT_EQ(screenLayer->getScaleY(), 0.95f);
  EXPECT_FLOAT_EQ(screenLayer->getScaleX(), 1);
  EXPECT_EQ(loggedAt("scale of scene 0.950000").size(), 2u)
      << "logged by the report and the squeeze";
  EXPECT_TRUE(java->isBannerShown());
  loadBanner::stretchBack(screenLayer);
  EXPECT_FLOAT_EQ(screenLayer->getScaleY(), 1);
}

TEST_F(Squeeze, BeforeTheHeightIsKnownOnlyAnAllowedBannerIsAskedFor) {
  screenLayer->setSceneScale(screenLayer);
  EXPECT_TRUE(host->trace().find("java-out").empty()) << "banners not allowed: nothing sent";
  EXPECT_FLOAT_EQ(screenLayer->getScaleY(), 1);
  store().setBool(stored::bannerAllowed.key, true);
  screenLayer->setSceneScale(screenLayer);
  EXPECT_EQ(sentAt("loadAdMobBanner").size(), 1u);
  // No frame has passed since the request, so the answer is not in yet and the scale stays at 1.
  EXPECT_FLOAT_EQ(screenLayer->getScaleY(), 1);
}

// The known flag decides whether the banner is shown, not the height: 1 - 0/1920 leaves the scale
// at 1, and "showAd" still goes out.
TEST_F(Squeeze, AKnownHeightOfZeroStillShowsTheBanner) {
  store().setBool(stored::scaleY.key, true);
  store().setInt(stored::adData.key, 0);
  screenLayer->setSceneScale(screenLayer);
  EXPECT_EQ(sentAt("showAd").size(), 1u);
  EXPECT_FLOAT_EQ(screenLayer->getScaleY(), 1);
}

TEST_F(Squeeze, AStoredHeightThatDoesNotFitIsNotApplied) {
  store().setBool(stored::scaleY.key, true);
  // 1 - 2500/1920 would be about -0.3.
  store().setInt(stored::adData.key, 2500);
  screenLayer->setSceneScale(screenLayer);
  EXPECT_FLOAT_EQ(screenLayer->getScaleY(), 1) << "a scale below 0 would flip the scene";
}

// The mini-game frame: it opens under the overlay, and a capture saves and squeezes again.
class FrameAds : public Ads {};

TEST_F(FrameAds, AMiniGameSceneOpensUnderTheOverlayWithTheDefaults) {
  SimulatedJavaOptions never;
  never.adCloseAfter.reset();
  launchWithJava("GamePlaySceneProposal", never);
  auto* scene = screen<GameSceneFrame>();
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(scene->isOverlayUp());
  EXPECT_EQ(scene->getOverlayRoot()->getParent(), scene);
  advanceTo(6.2);
  // Compared without rel(): openCovered was not used, so `origin` is 0 and times count from the
  // launch.
  EXPECT_EQ(sentAt("requestAdMobInterstitial"), std::vector<double>{0});
  EXPECT_EQ(rel(sentAt("loadAdMobInterstitial")), std::vector<double>{2.0});
  EXPECT_FALSE(scene->isOverlayUp());
}

TEST_F(FrameAds, AnAnswerForAReplacedSceneReachesNothing) {
  launchWithJava("GamePlaySceneProposal", {});
  auto* scene = screen<GameSceneFrame>();
  ASSERT_NE(scene, nullptr);
  advanceTo(2.5);  // "onCloseReturn" is registered on the scene, the ad is showing
  java.reset();    // the Java side holds its answer back
  tapNode(scene->getHomeButton());
  ASSERT_TRUE(advanceUntilScene("GamePlaySceneSelection"));
  host->step();
  // Compares addresses only. The old scene may be destroyed by now, so `scene` must not be
  // dereferenced after the change of scene.
  for (const NDKCallbackNode& e : NDKHelper::GetSelectors()) EXPECT_NE(e.getTarget(), scene);
  host->trace().clear();
  // deliver is static and needs no SimulatedJava object, which lets the test play the held-back
  // answer after java.reset().
  SimulatedJava::deliver("onCloseReturn", "");
  host->step(2);
  EXPECT_TRUE(loggedAt("i am called onCloseReturn").empty());
  EXPECT_EQ(host->trace().count("store"), 0u);
}

TEST_F(FrameAds, ACaptureSavesThePhotoAndSqueezesAgain) {
  window = {1080, 1920};
  SimulatedJavaOptions javaOptions;
  launchWithJava("GamePlaySceneProposal", javaOptions);
  auto* scene = screen<GameSceneFrame>();
  ASSERT_NE(scene, nullptr);
  advanceTo(7);
  store().setBool(stored::scaleY.key, true);
  store().setInt(stored::adData.key, 96);
  scene->setScale(1, 1);  // as the capture leaves it
  host->trace().clear();
  namespace fs = std::filesystem;
  const fs::path capture = fs::path(host->writableFolder()) / GameSceneFrame::kCaptureFile;
  // A real picture stands in for the capture, so that the save has a file to copy.
  fs::copy_file(fs::path(host->resourceRoot()) / "misc" / "home.png", capture);

  scene->onScreenShot(false, capture.string());
  EXPECT_TRUE(sentAt("savePhoto").empty()) << "a failed capture saves nothing";
  EXPECT_FLOAT_EQ(scene->getScaleY(), 0.95f) << "but the squeeze is back";

  // Undoes the squeeze of the failed capture; otherwise the 0.95 checked below could be left over
  // from the first call.
  scene->setScale(1, 1);
  scene->onScreenShot(true, capture.string());
  ASSERT_EQ(sentAt("savePhoto").size(), 1u);
  EXPECT_FLOAT_EQ(scene->getScaleY(), 0.95f);
  // "java-side" events record what the simulated Java side did, as opposed to "java-out", which
  // records what the game sent. The value here is the path of the saved copy.
  const std::vector<TraceEvent> saved = host->trace().find("java-side", "savePhoto");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_TRUE(fs::exists(saved[0].value)) << saved[0].value;
  EXPECT_EQ(fs::path(saved[0].value).parent_path(), fs::path(java->galleryFolder()));
  EXPECT_TRUE(fs::exists(capture)) << "the capture stays where it was";
}

}  // namespace
}  // namespace gv::test
