// The main menu's promotion overlay on the headless host: the feed's stored settings and
// pictures as a run of the feed leaves them, a loopback promotion server answering the
// overlay's reachability requests, and the player's taps and back presses.
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../game/GameFixture.h"
#include "LoopbackHttpServer.h"
#include "PngBytes.h"
#include "app/GameEntry.h"
#include "base/StoredSettings.h"
#include "bridge/PrivacyPage.h"
#include "bridge/Promotion.h"
#include "bridge/PromotionServer.h"
#include "bridge/mainAd.h"
#include "gv/event/EventDispatcher.h"
#include "gv/node/Sprite.h"
#include "gv/service/Log.h"
#include "gv/stage/MainThreadQueue.h"
#include "gv/texture/Texture.h"
#include "gv/timeline/Timeline.h"
#include "screens/MainMenu.h"

namespace gv::test {
namespace {

using Behaviour = LoopbackHttpServer::Behaviour;

constexpr double kFrame = 1.0 / 30;
constexpr const char* kApps = "com.quill.one,com.quill.two,com.quill.three,com.quill.four";
constexpr const char* kExitList =
    "<ids>com.exit.one,com.exit.two,com.exit.three,com.exit.four</ids><img>IMAGE</img>";

std::string rulesText(const char* first, const char* second, const std::string& apps = kApps,
                      const std::string& pictureApp = "com.quill.picture") {
  return std::string("banner=") + first + "|interstitial=" + second +
         "|useCase=3|load=6|show=2|apps=" + apps + "|thumb=THUMB|app=" + pictureApp +
         "|image=IMAGE";
}

// What a run of the feed left in the store and the writable folder.
struct Feed {
  std::string rules = "NULL";
  bool picture = false;
  bool thumbnail = false;
  bool exitPicture = false;
  bool unusable = false;  // each picture a PNG wider than a texture may be
};

class MainMenuOverlay : public GameFixture {
 protected:
  void SetUp() override {
    setLogEcho(false);
    Promotion::destroyInstance();
    originalBase = PromotionServer::baseUrl();
    PromotionServer::setBaseUrl(server.base());
    PromotionServer::setTotalTimeout(1);
    answerWith(Behaviour::Serve);
  }
  void TearDown() override {
    Promotion::destroyInstance();
    GameFixture::TearDown();
    PromotionServer::setBaseUrl(originalBase);
    PromotionServer::setTotalTimeout(0);
  }
  void restart() {
    TearDown();
    SetUp();
  }
  HostOptions options() override {
    HostOptions o = GameFixture::options();
    o.settleSeconds = settleSeconds;
    return o;
  }

  // The server's answer to both of the overlay's requests (their bodies are never read).
  void answerWith(Behaviour behaviour) {
    server.put(PromotionServer::kRulesPath, rulesText("on", "on"), "text/plain", behaviour);
    server.put(PromotionServer::kExitListPath, kExitList, "text/xml", behaviour);
  }

  void feedLeft(const Feed& feed) {
    store().setString(stored::rulesMetaResponce.key, feed.rules);
    auto picture = [this, &feed](bool there, const char* file, int w, int h,
                                 const stored::TextSetting& path, const stored::BoolSetting& done) {
      if (!there) return;
      const std::string at = host->writableFolder() + file;
      std::ofstream(at, std::ios::binary) << (feed.unusable ? pngBytes(9000, 2) : pngBytes(w, h));
      store().setString(path.key, at);
      store().setBool(done.key, true);
    };
    picture(feed.picture, "adImage.png", 480, 640, stored::adImagePath,
            stored::downloadAdImageComplete);
    picture(feed.thumbnail, "newImage.png", 240, 240, stored::newImagePath,
            stored::downloadThumbImageComplete);
    picture(feed.exitPicture, "exitImage.png", 400, 400, stored::exitImagePath,
            stored::downloadExitImageComplete);
    if (feed.exitPicture) store().setString(stored::rulesExitMetaResponce.key, kExitList);
  }

  // The main menu over what the feed left; returns once the server's answers are in.
  mainAd* openMenu(const Feed& feed) {
    launchProbe();
    feedLeft(feed);
    if (onMainBefore) store().setBool(stored::isOnMain.key, true);
    rulesHitsBefore = server.hits(PromotionServer::kRulesPath);
    host->runScene(MainMenu::createScene());
    host->step();  // the menu enters and the overlay asks the server
    menu = screen<MainMenu>();
    EXPECT_NE(menu, nullptr);
    overlay = menu != nullptr ? menu->getOverlay() : nullptr;
    EXPECT_NE(overlay, nullptr);
    host->step();  // the answers
    answered = now();
    return overlay;
  }

  void waitFor(double seconds) { host->step(int(std::lround(seconds * 30))); }
  // On the screen: the modal's OK button lies inside the design area.
  bool modalShows() const {
    const Vec2 ok = centreOf(overlay->getModalOk());
    return ok.y > 0 && ok.y < 960;
  }
  bool thumbnailShows() const {
    return overlay->getThumbnail()->isVisible() && overlay->getThumbnail()->getOpacity() == 255;
  }
  std::vector<std::string> urls() const {
    std::vector<std::string> opened;
    for (const TraceEvent& e : host->trace().find("url")) opened.push_back(e.name);
    return opened;
  }
  size_t hideAdsSince(double from) const {
    size_t n = 0;
    for (const TraceEvent& e : host->trace().find("java-out", "hideAd"))
      if (e.time >= from) ++n;
    return n;
  }
  std::vector<std::string> overlayLog() const {
    std::vector<std::string> lines;
    for (const TraceEvent& e : host->trace().find("log", "mainAd")) lines.push_back(e.value);
    return lines;
  }

  LoopbackHttpServer server;
  std::string originalBase;
  double settleSeconds = 30;
  bool onMainBefore = false;
  int rulesHitsBefore = 0;
  MainMenu* menu = nullptr;
  mainAd* overlay = nullptr;
  double answered = 0;
};

// What comes up when the menu opens: the rules' two switches, the pictures the feed
// downloaded, and whether the server answers decide it.
TEST_F(MainMenuOverlay, TheSwitchesAndTheReadyPicturesDecideWhatComesUp) {
  struct Case {
    const char* name;
    Feed feed;
    Behaviour answer;
    bool pictureUp;
    bool modalUp;
    bool privacyShown;
    bool thumbnailCycles;
    bool rulesRead;  // the pacing numbers stored again from the stored rules
  };
  const std::string onOn = rulesText("on", "on");
  const Case cases[] = {
      {"both on, every picture: only the thumbnail",
       {.rules = onOn, .picture = true, .thumbnail = true},
       Behaviour::Serve,
       false,
       false,
       true,
       true,
       true},
      {"first off, second on, the picture ready: the modal instead",
       {.rules = rulesText("off", "on"), .picture = true},
       Behaviour::Serve,
       false,
       true,
       false,
       false,
       true},
      {"both off, the picture ready",
       {.rules = rulesText("off", "off"), .picture = true},
       Behaviour::Serve,
       true,
       false,
       false,
       false,
       true},
      {"first on, second off, the picture ready",
       {.rules = rulesText("on", "off"), .picture = true},
       Behaviour::Serve,
       true,
       false,
       true,
       false,
       true},
      {"both on, nothing downloaded",
       {.rules = onOn},
       Behaviour::Serve,
       false,
       false,
       true,
       false,
       true},
      {"both on, every picture there but none a texture may use: as if none were",
       {.rules = onOn, .picture = true, .thumbnail = true, .unusable = true},
       Behaviour::Serve,
       false,
       false,
       true,
       false,
       true},
      {"both off, the picture there but no texture may use it: no empty frame slides in",
       {.rules = rulesText("off", "off"), .picture = true, .unusable = true},
       Behaviour::Serve,
       false,
       false,
       false,
       false,
       true},
      {"no rules text stored: the modal, and no request",
       {.rules = "NULL", .picture = true, .thumbnail = true},
       Behaviour::Serve,
       false,
       true,
       false,
       false,
       false},
      {"the server has no rules text",
       {.rules = onOn, .picture = true, .thumbnail = true},
       Behaviour::NotFound,
       false,
       true,
       false,
       false,
       false},
      {"the server fails",
       {.rules = onOn, .picture = true, .thumbnail = true},
       Behaviour::ServerError,
       false,
       true,
       false,
       false,
       false},
      {"an empty stored rules text",
       {.rules = "", .picture = true, .thumbnail = true},
       Behaviour::Serve,
       false,
       true,
       false,
       false,
       false},
      {"a stored text an older version left",
       {.rules = "banner=on|interstitial=on", .picture = true, .thumbnail = true},
       Behaviour::Serve,
       false,
       true,
       false,
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answerWith(c.answer);
    openMenu(c.feed);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getLocalZOrder(), mainAd::kZOrder);
    EXPECT_EQ(server.hits(PromotionServer::kRulesPath) - rulesHitsBefore,
              c.feed.rules == "NULL" ? 0 : 1);
    waitFor(1);
    EXPECT_EQ(overlay->isPictureUp(), c.pictureUp);
    EXPECT_EQ(overlay->isPolicyOpen(), c.modalUp);
    EXPECT_EQ(modalShows(), c.modalUp);
    EXPECT_EQ(overlay->getPrivacyButton()->isVisible(), c.privacyShown);
    EXPECT_EQ(thumbnailShows(), c.thumbnailCycles);
    if (c.thumbnailCycles) {
      const int tile = overlay->getTileIndex();
      waitFor(mainAd::kTileSeconds);
      EXPECT_NE(overlay->getTileIndex(), tile) << "the icons cycle";
    }
    if (c.feed.thumbnail && !c.thumbnailCycles && c.feed.rules.empty()) {
      EXPECT_EQ(overlay->getThumbnail()->getOpacity(), 0) << "made fully transparent";
    }
    EXPECT_EQ(store().getInt(stored::useCase.key, -1) == 3, c.rulesRead);
    if (c.rulesRead) {
      EXPECT_EQ(store().getInt(stored::load.key, -1), 6);
      EXPECT_EQ(store().getInt(stored::show.key, -1), 2);
    }
    EXPECT_TRUE(Animations::isSceneTouchEnable()) << "the menu takes taps";
    restart();
  }
}

TEST_F(MainMenuOverlay, TheModalThatReplacedThePictureLeavesThePrivacyButtonHidden) {
  openMenu({.rules = rulesText("off", "on"), .picture = true});
  waitFor(1);
  ASSERT_TRUE(modalShows());
  tap(centreOf(overlay->getModalOk()));
  waitFor(1);
  EXPECT_FALSE(modalShows());
  EXPECT_FALSE(overlay->isPolicyOpen());
  EXPECT_FALSE(overlay->getPrivacyButton()->isVisible());
  EXPECT_TRUE(Animations::isSceneTouchEnable());
}

// The thumbnail shows tile k of the 2 x 2 atlas from 0.7 k s after it appeared; a tap
// opens the store page of promoted app k.
TEST_F(MainMenuOverlay, TheThumbnailOpensTheAppWhoseIconShows) {
  struct Case {
    double at;  // seconds after the thumbnail appeared
    int tile;
    Rect rect;
    const char* opens;
  };
  const Case cases[] = {
      {0.3, 0, {0, 0, 120, 120}, "market://details?id=com.quill.one"},
      {0.9, 1, {120, 0, 120, 120}, "market://details?id=com.quill.two"},
      {1.5, 2, {0, 120, 120, 120}, "market://details?id=com.quill.three"},
      {2.2, 3, {120, 120, 120, 120}, "market://details?id=com.quill.four"},
      {2.9, 0, {0, 0, 120, 120}, "market://details?id=com.quill.one"},
  };
  openMenu({.rules = rulesText("on", "on"), .picture = true, .thumbnail = true});
  ASSERT_TRUE(thumbnailShows());
  EXPECT_EQ(overlay->getThumbnail()->getTexture()->getPixelsWide(), 240) << "the downloaded atlas";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    host->advance(answered + c.at - kFrame - now());
    host->trace().clear();
    tap(centreOf(overlay->getThumbnail()));
    EXPECT_NEAR(now() - answered, c.at, 1e-6);
    EXPECT_EQ(overlay->getTileIndex(), c.tile);
    EXPECT_EQ(overlay->getThumbnail()->getTextureRect(), c.rect);
    EXPECT_EQ(urls(), std::vector<std::string>{c.opens}) << "at once";
    EXPECT_FALSE(Animations::isSceneTouchEnable());
  }
  waitFor(0.5);
  EXPECT_TRUE(Animations::isSceneTouchEnable());
}

// The picture's cross closes it; a tap on the picture closes it too and 0.5 s later opens
// the store page of its app.
TEST_F(MainMenuOverlay, ThePictureClosesByItsCrossOrOpensItsAppsPage) {
  struct Case {
    const char* name;
    bool onTheCross;
    std::vector<std::string> opens;
  };
  const Case cases[] = {{"the cross", true, {}},
                        {"the picture", false, {"market://details?id=com.quill.picture"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openMenu({.rules = rulesText("off", "off"), .picture = true});
    waitFor(1);
    ASSERT_TRUE(overlay->isPictureUp());
    EXPECT_EQ(overlay->getPicture()->getTexture()->getPixelsHigh(), 640) << "the downloaded one";
    tap(c.onTheCross ? centreOf(overlay->getPictureCross()) : Vec2{320, 400});
    EXPECT_FALSE(Animations::isSceneTouchEnable());
    host->step(14);
    EXPECT_TRUE(urls().empty());
    EXPECT_FALSE(Animations::isSceneTouchEnable());
    host->step();
    EXPECT_EQ(urls(), c.opens);
    EXPECT_TRUE(Animations::isSceneTouchEnable());
    EXPECT_FALSE(overlay->isPictureUp());
    EXPECT_LE(overlay->getPicture()->getOpacity(), 250);
    restart();
  }
}

TEST_F(MainMenuOverlay, ThePrivacyButtonBringsTheModalAndItsLinkOpensThePolicyPage) {
  const std::string original = PrivacyPage::address();
  setPrivacyPageUrl("https://privacy.quill.test/policy");
  openMenu({.rules = rulesText("on", "off"), .picture = true});
  waitFor(1);
  tap(centreOf(overlay->getPictureCross()));
  waitFor(1);
  ASSERT_TRUE(overlay->getPrivacyButton()->isVisible());

  tap(centreOf(overlay->getPrivacyButton()));
  EXPECT_TRUE(overlay->isPolicyOpen());
  EXPECT_FALSE(overlay->getPrivacyButton()->isVisible());
  EXPECT_TRUE(overlay->getModalLink()->isVisible());
  waitFor(1);
  ASSERT_TRUE(modalShows());
  host->trace().clear();
  tap(centreOf(overlay->getModalLink()));
  EXPECT_EQ(urls(), std::vector<std::string>{"https://privacy.quill.test/policy"});
  EXPECT_EQ(overlayLog(), (std::vector<std::string>{"current opacity = 255", "me clicked"}));
  EXPECT_FALSE(overlay->isPolicyOpen());
  EXPECT_FALSE(overlay->getModalLink()->isVisible());
  EXPECT_TRUE(overlay->getPrivacyButton()->isVisible()) << "per the switches";
  host->step(6);
  EXPECT_TRUE(Animations::isSceneTouchEnable()) << "0.2 s after the link";
  waitFor(1);
  EXPECT_FALSE(modalShows());

  // Once more, and OK this time.
  tap(centreOf(overlay->getPrivacyButton()));
  waitFor(1);
  tap(centreOf(overlay->getModalOk()));
  waitFor(1);
  EXPECT_FALSE(modalShows());
  EXPECT_TRUE(overlay->getPrivacyButton()->isVisible());
  EXPECT_EQ(urls().size(), 1u);
  setPrivacyPageUrl(original);
}

// Names from the rules text that are no package names open nothing, and are said once.
TEST_F(MainMenuOverlay, RulesNamesThatAreNoPackageNamesOpenNothing) {
  openMenu({.rules = rulesText("off", "off", "javascript:alert(1),com.quill.two,x,com.quill.four",
                               "http://elsewhere.test/"),
            .picture = true,
            .thumbnail = true});
  host->advance(0.3);
  tap(centreOf(overlay->getThumbnail()));  // tile 0
  waitFor(1);
  ASSERT_TRUE(overlay->isPictureUp());
  tap({320, 400});
  waitFor(1);
  EXPECT_TRUE(urls().empty());
  size_t said = 0;
  for (const std::string& line : overlayLog())
    if (line.find("is not a package name") != std::string::npos) ++said;
  EXPECT_EQ(said, 3u) << "apps 0 and 2 and the picture's app, each once";
}

// The back key: the picture goes first, then the modal, then the exit dialog opens, by
// what is up and which pictures and exit dialog there are.
TEST_F(MainMenuOverlay, BackPressesCloseWhatIsUpBeforeTheDialogOpens) {
  struct After {
    bool pictureUp;
    bool modalUp;
    bool dialogOpen;
  };
  struct Case {
    const char* name;
    Feed feed;
    std::vector<After> presses;
  };
  const Case cases[] = {
      {"the picture up: it closes, then the dialog opens and closes",
       {.rules = rulesText("off", "off"), .picture = true},
       {{true, false, false}, {false, false, false}, {false, false, true}, {false, false, false}}},
      {"no pictures, the default dialog: the modal closes, then the dialog opens",
       {},
       {{false, true, false}, {false, false, false}, {false, false, true}}},
      {"no pictures, the promotion dialog: the modal closes twice before the dialog opens",
       {.exitPicture = true},
       {{false, true, false}, {false, false, false}, {false, false, false}, {false, false, true}}},
      {"pictures no texture may use: as none, so the first press finds nothing up",
       {.rules = rulesText("off", "off"),
        .picture = true,
        .thumbnail = true,
        .exitPicture = true,
        .unusable = true},
       {{false, false, false}, {false, false, false}, {false, false, true}}},
      {"both switches on: the privacy button shows, so back opens and closes the dialog",
       {.rules = rulesText("on", "on")},
       {{false, false, false}, {false, false, true}, {false, false, false}}},
      {"a picture ready and the modal up: only the modal goes, then the dialog opens",
       {.rules = rulesText("off", "on"), .picture = true},
       {{false, true, false}, {false, false, false}, {false, false, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openMenu(c.feed);
    waitFor(1);
    ASSERT_TRUE(overlay->isDialogBuilt());
    EXPECT_EQ(overlay->getExitPanel().hasTiles(), c.feed.exitPicture && !c.feed.unusable);
    for (size_t i = 0; i < c.presses.size(); ++i) {
      SCOPED_TRACE("after " + std::to_string(i) + " presses");
      const After& expected = c.presses[i];
      EXPECT_EQ(overlay->isPictureUp(), expected.pictureUp);
      EXPECT_EQ(modalShows(), expected.modalUp);
      EXPECT_EQ(overlay->isDialogOpen(), expected.dialogOpen);
      EXPECT_EQ(Animations::isSceneTouchEnable(), !expected.dialogOpen)
          << "input comes back whenever the dialog is closed";
      if (expected.dialogOpen) {
        const Vec2 yes = centreOf(overlay->getExitPanel().getYesButton());
        EXPECT_TRUE(yes.y > 0 && yes.y < 960) << "the dialog shows";
      }
      back();
      // A modal that was down stays down: no glimpse of it on its way out.
      for (int frame = 0; frame < 30; ++frame) {
        host->step();
        if (!expected.modalUp) {
          EXPECT_FALSE(modalShows()) << "frame " << frame;
        }
      }
    }
    restart();
  }
}

// The menu comes in with a fade, as from the splash: a back press during it reaches the
// menu, whose overlay listens from its set-up, and closes the modal that came up at 0.1 s.
TEST_F(MainMenuOverlay, ABackPressDuringTheFadeInClosesTheModal) {
  launchProbe();
  feedLeft({});
  Stage::get().replaceScene(MainMenu::createScene(), 0.5);
  host->step();
  ASSERT_TRUE(Stage::get().isInTransition());
  menu = screen<MainMenu>();
  ASSERT_NE(menu, nullptr);
  overlay = menu->getOverlay();
  const double entered = now();
  waitFor(0.2 - kFrame);
  back();  // at M + 0.2, with the fade still running
  EXPECT_NEAR(now() - entered, 0.2, 1e-3);
  EXPECT_TRUE(Stage::get().isInTransition());
  waitFor(1);
  EXPECT_FALSE(modalShows());
  EXPECT_FALSE(overlay->isDialogOpen());
  back();  // the modal has gone: the next press opens the exit dialog
  EXPECT_TRUE(overlay->isDialogOpen());
}

// With a picture ready the back key finds the modal up: the modal goes and the dialog
// stays closed, and the menu takes taps again half a second later.
TEST_F(MainMenuOverlay, TheMenuTakesTapsAgainAfterBackClosedTheModal) {
  openMenu({.rules = rulesText("off", "on"), .picture = true});
  waitFor(1);
  ASSERT_TRUE(overlay->isPolicyOpen());
  back();
  EXPECT_FALSE(overlay->isDialogOpen());
  EXPECT_FALSE(Animations::isSceneTouchEnable());
  host->step(14);
  EXPECT_FALSE(Animations::isSceneTouchEnable());
  host->step();
  EXPECT_TRUE(Animations::isSceneTouchEnable());
  tapNode(menu->getPlay());
  EXPECT_TRUE(advanceUntilScene("GamePlaySceneSelection", 2));
}

// Every step that reopens input waits while the exit dialog is open: the overlay's own
// 1.0 s reopening and a modal close's 0.5 s one both come due under it here.
TEST_F(MainMenuOverlay, SceneInputStaysClosedUnderTheOpenDialog) {
  openMenu({});
  waitFor(0.6);
  ASSERT_TRUE(modalShows());
  back();  // the modal closes; its input comes back in 0.5 s
  back();  // the dialog opens
  ASSERT_TRUE(overlay->isDialogOpen());
  waitFor(1.5);
  EXPECT_FALSE(Animations::isSceneTouchEnable());
  tapNode(menu->getPlay());
  waitFor(1);
  EXPECT_EQ(sceneName(), "MainMenu") << "play is dead under the dialog";
  back();
  EXPECT_FALSE(overlay->isDialogOpen());
  host->step(14);
  EXPECT_FALSE(Animations::isSceneTouchEnable());
  host->step();
  EXPECT_TRUE(Animations::isSceneTouchEnable());
}

// "no" always hides the banner; the back key only when the menu came from another main
// screen or the loading overlay shows.
TEST_F(MainMenuOverlay, ClosingTheDialogHidesTheBannerByNoAlwaysAndByBackSometimes) {
  struct Case {
    const char* name;
    bool onMainBefore;
    bool onLoadingAtClose;
    bool byNo;
    bool hidesTheBanner;
  };
  const Case cases[] = {
      {"no", false, false, true, true},
      {"back", false, false, false, false},
      {"back while the loading overlay shows", false, true, false, true},
      {"back, the menu made while isOnMain was true", true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    onMainBefore = c.onMainBefore;
    openMenu({.rules = rulesText("on", "on")});  // the privacy button shows: back opens
    waitFor(1);
    back();
    ASSERT_TRUE(overlay->isDialogOpen());
    waitFor(1);
    menu->setScaleY(0.95f);
    store().setBool(stored::isOnLoading.key, c.onLoadingAtClose);
    const double closing = now() + kFrame / 2;
    if (c.byNo) {
      tap(centreOf(overlay->getExitPanel().getNoButton()));
    } else {
      back();
    }
    EXPECT_FALSE(overlay->isDialogOpen());
    EXPECT_EQ(hideAdsSince(closing), c.hidesTheBanner ? 1u : 0u);
    EXPECT_FLOAT_EQ(menu->getScaleY(), c.hidesTheBanner ? 1.0f : 0.95f);
    onMainBefore = false;
    restart();
  }
}

TEST_F(MainMenuOverlay, TheMenusPromotionDialogOpensTheExitListsAppsAndYesEnds) {
  openMenu({.rules = rulesText("on", "on"), .exitPicture = true});
  waitFor(1);
  back();
  ASSERT_TRUE(overlay->isDialogOpen());
  ExitPanel& dialog = overlay->getExitPanel();
  ASSERT_TRUE(dialog.hasTiles());
  dialog.setAdRow(1);
  waitFor(1);
  tap(centreOf(dialog.getTile(0)));
  EXPECT_EQ(urls(), std::vector<std::string>{"market://details?id=com.exit.three"});
  EXPECT_FALSE(overlay->isDialogOpen());
  waitFor(1);
  back();
  waitFor(1);
  tap(centreOf(dialog.getRateUsButton()));
  EXPECT_EQ(urls().back(), "market://details?id=com.QuillWorks.GlimmerVeil");
  waitFor(1);
  back();
  waitFor(1);
  tap(centreOf(dialog.getYesButton()));
  EXPECT_TRUE(Stage::get().hasEnded());
  EXPECT_EQ(Stage::get().getExitCode(), 0);
}

// The server answers a menu that is already fading away to the level map: nothing of the
// answer reaches the menu. (The host does not wait for the network here, so the answer
// comes late, as over a slow connection.)
TEST_F(MainMenuOverlay, AnAnswerForAMenuThatIsLeftChangesNothing) {
  settleSeconds = 0;
  answerWith(Behaviour::Hang);  // fails after the 1 s total time-out
  launchProbe();
  feedLeft({.rules = rulesText("off", "off"), .picture = true});
  host->runScene(MainMenu::createScene());
  host->step();
  menu = screen<MainMenu>();
  ASSERT_NE(menu, nullptr);
  overlay = menu->getOverlay();
  waitFor(0.5);
  tapNode(menu->getPlay());
  while (!Stage::get().isInTransition()) host->step();
  // The time-outs pass (the level map's feed asks the hanging server too).
  ASSERT_TRUE(Stage::get().mainThreadQueue()->waitUntilSettled(10));
  host->step();
  ASSERT_TRUE(Stage::get().isInTransition()) << "the old menu is still fading out";
  EXPECT_FALSE(overlay->isPolicyOpen()) << "the failure's privacy notice did not come";
  const std::vector<std::string> said = overlayLog();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "the main menu has been left; its server answer changes nothing");
  EXPECT_TRUE(advanceUntilScene("GamePlaySceneSelection", 2));
}

// The splash waits for nobody: with the server down, or silent until the splash has shut
// the HTTP client down, the main menu comes on time and works from what the feed had
// stored by then; an answer let out after the shut-down reaches nothing.
TEST_F(MainMenuOverlay, TheSplashMovesOnWhetherTheServerIsDownOrAnswersTooLate) {
  struct Case {
    const char* name;
    bool down;
  };
  const Case cases[] = {{"the server is down", true},
                        {"the server answers after the shut-down", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settleSeconds = 0;                     // the virtual seconds pass at once
    PromotionServer::setTotalTimeout(60);  // no request ends by its own time-out here
    if (c.down) {
      PromotionServer::setBaseUrl(LoopbackHttpServer::refusedUrl(""));
    } else {
      answerWith(Behaviour::Hang);
    }
    launch();
    ASSERT_TRUE(advanceUntilScene("Splash", 1.0));
    auto atTheServer = [this] {
      return server.hits(PromotionServer::kRulesPath) + server.hits(PromotionServer::kExitListPath);
    };
    if (c.down) {
      // The refusals come back well before the splash's 5 s are up.
      ASSERT_TRUE(Stage::get().mainThreadQueue()->waitUntilSettled(10));
      host->step();
      EXPECT_FALSE(store().getBool(stored::laodingImages.key, true)) << "the feed's failures";
    } else {
      for (int i = 0; i < 500 && atTheServer() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ASSERT_EQ(atTheServer(), 2) << "both requests in flight";
    }
    ASSERT_TRUE(advanceUntilScene("MainMenu", 6.5));
    EXPECT_NEAR(host->trace().timeOf("scene", "MainMenu"), 13 * kFrame + 6.0 + kFrame, 1e-6);
    if (!c.down) {
      server.releaseHangs();
      ASSERT_TRUE(Stage::get().mainThreadQueue()->waitUntilSettled(10));
      host->step(2);
      EXPECT_TRUE(host->trace().find("log", "Promotion").empty()) << "no answer reached the feed";
      EXPECT_TRUE(store().getBool(stored::laodingImages.key, false)) << "as the splash left it";
    }
    EXPECT_EQ(store().getString(stored::rulesMetaResponce.key), "NULL");
    EXPECT_EQ(store().getString(stored::rulesExitMetaResponce.key), "NULL");
    overlay = screen<MainMenu>()->getOverlay();
    waitFor(1);
    EXPECT_TRUE(overlay->isPolicyOpen()) << "the privacy notice, as without promotion data";
    EXPECT_TRUE(modalShows());
    EXPECT_TRUE(overlay->isDialogBuilt());
    EXPECT_FALSE(overlay->getExitPanel().hasTiles()) << "the default exit dialog";
    restart();
  }
}

// An overlay taken away with its requests in flight: neither their answers nor the back
// key, whose listener is not tied to the node, reach it.
TEST_F(MainMenuOverlay, AnOverlayThatIsGoneHearsNothing) {
  struct Case {
    const char* name;
    bool waitsForTheExitList;
  };
  const Case cases[] = {{"waiting for its exit list", true}, {"listening to the back key", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    launchProbe();
    feedLeft(
        {.rules = rulesText("off", "off"), .picture = true, .exitPicture = c.waitsForTheExitList});
    host->runScene(MainMenu::createScene());
    host->step();
    menu = screen<MainMenu>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getOverlay()->getExitPanel().hearsBackKey(), !c.waitsForTheExitList);
    const size_t listeners = Stage::get().events().listenerCount();
    menu->removeChild(menu->getOverlay());  // released
    EXPECT_EQ(Stage::get().events().listenerCount(), listeners - (c.waitsForTheExitList ? 1 : 2))
        << "its touch listener and any key listener went with it";
    host->step();
    back();
    host->step();
    EXPECT_TRUE(overlayLog().empty());
    EXPECT_TRUE(Animations::isSceneTouchEnable()) << "no dialog opened";
    restart();
  }
}

}  // namespace
}  // namespace gv::test
