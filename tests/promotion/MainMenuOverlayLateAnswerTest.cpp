// The overlay's server answers that come late, or to a menu or an overlay that is gone.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "MainMenuOverlayFixture.h"
#include "gv/event/EventDispatcher.h"
#include "gv/stage/MainThreadQueue.h"

namespace gv::test {
namespace {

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
