// The exit dialog behind the back key, on the headless host: on the level map and a story
// scene as a player meets it, and over a probe screen with the feed's stored settings and
// a loopback promotion server for its promotion variant.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../game/GameFixture.h"
#include "LoopbackHttpServer.h"
#include "PngBytes.h"
#include "base/StoredSettings.h"
#include "bridge/Promotion.h"
#include "bridge/PromotionServer.h"
#include "bridge/exitMenu.h"
#include "gv/node/Sprite.h"
#include "gv/service/Log.h"
#include "gv/texture/Texture.h"

namespace gv::test {
namespace {

constexpr double kFrame = 1.0 / 30;
constexpr const char* kExitList =
    "<ids>com.quill.one,com.quill.two,com.quill.three,com.quill.four</ids>"
    "<img>IMAGE</img>";

class ExitDialog : public GameFixture {
 protected:
  void SetUp() override {
    setLogEcho(false);
    Promotion::destroyInstance();
    originalBase = PromotionServer::baseUrl();
    PromotionServer::setBaseUrl(server.base());
    PromotionServer::setTotalTimeout(1);
  }
  void TearDown() override {
    Promotion::destroyInstance();
    GameFixture::TearDown();
    PromotionServer::setBaseUrl(originalBase);
    PromotionServer::setTotalTimeout(0);
  }

  static exitMenu* dialogOf(Node* layer) {
    for (Node* child : layer->getChildren()) {
      if (auto* dialog = dynamic_cast<exitMenu*>(child)) return dialog;
    }
    return nullptr;
  }
  // A dialog over a probe screen, made with the stored settings as they stand.
  exitMenu* dialogOverProbe() {
    probe = launchProbe();
    exitMenu* dialog = exitMenu::createExitMenu(nullptr, probe);
    probe->addChild(dialog, exitMenu::kZOrder);
    host->step();  // the exit list's answer, when one was asked for
    return dialog;
  }
  void waitFor(double seconds) { host->step(int(std::lround(seconds * 30))); }
  // The banner's height is known: a squeeze scales the screen to 0.95 (48 of 960 pixels).
  void bannerKnown() {
    store().setBool(stored::scaleY.key, true);
    store().setInt(stored::adData.key, 48);
  }
  std::vector<std::string> messagesSince(double from) const {
    std::vector<std::string> names;
    for (const TraceEvent& e : host->trace().find("java-out"))
      if (e.time >= from) names.push_back(e.name);
    return names;
  }
  std::vector<std::string> urls() const {
    std::vector<std::string> opened;
    for (const TraceEvent& e : host->trace().find("url")) opened.push_back(e.name);
    return opened;
  }
  size_t dialogLogLines(const std::string& part) const {
    size_t n = 0;
    for (const TraceEvent& e : host->trace().find("log", "exitMenu"))
      if (e.value.find(part) != std::string::npos) ++n;
    return n;
  }
  // The feed's state after it downloaded a 400 x 400 exit atlas from the server.
  void feedHasTheExitPicture(const std::string& list = kExitList, int width = 400,
                             int height = 400) {
    const std::string picture = writable("exitImage.png");
    std::ofstream(picture, std::ios::binary) << pngBytes(width, height);
    store().setBool(stored::downloadExitImageComplete.key, true);
    store().setString(stored::exitImagePath.key, picture);
    store().setString(stored::rulesExitMetaResponce.key, list);
  }
  std::string writable(const char* file) const { return host->writableFolder() + file; }
  void serveExitList(LoopbackHttpServer::Behaviour behaviour) {
    server.put(PromotionServer::kExitListPath, kExitList, "text/xml", behaviour);
  }

  LoopbackHttpServer server;
  ProbeScreen* probe = nullptr;
  std::string originalBase;
};

// The screens that carry the dialog open it on the back key and close it on the next one;
// on a story scene the banner goes, the squeeze is undone and the scene's own buttons are
// dead until 0.5 s after the close.
TEST_F(ExitDialog, TheBackKeyOpensAndClosesItOnTheMapAndOnAStoryScene) {
  struct Case {
    const char* screen;
    Vec2 homeButton;  // in the screen's own space
    const char* homeLeadsTo;
  };
  const Case cases[] = {
      {"GamePlaySceneSelection", {60, 60}, "MainMenu"},
      {"GamePlaySceneProposal", {60, 900}, "GamePlaySceneSelection"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    launch(c.screen);
    bannerKnown();
    auto* layer = screen<loadAd>();
    ASSERT_NE(layer, nullptr);
    exitMenu* dialog = dialogOf(layer);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), exitMenu::kZOrder);
    waitFor(7);  // the story scene's loading overlay is gone, the map's intro lock too
    layer->setSceneScale(layer);
    ASSERT_FLOAT_EQ(layer->getScaleY(), 0.95f);

    const double opened = now() + kFrame / 2;
    back();
    EXPECT_TRUE(dialog->isDialogOpen());
    EXPECT_EQ(messagesSince(opened), std::vector<std::string>{"hideAd"});
    EXPECT_FLOAT_EQ(layer->getScaleY(), 1) << "unsqueezed while open";
    EXPECT_FALSE(Animations::isSceneTouchEnable());
    tap(layer->convertToWorldSpace(c.homeButton));
    waitFor(1);
    EXPECT_EQ(sceneName(), c.screen) << "the screen's home button is dead under the dialog";

    back();
    EXPECT_FALSE(dialog->isDialogOpen());
    EXPECT_FLOAT_EQ(layer->getScaleY(), 0.95f) << "squeezed again";
    host->step(14);
    EXPECT_FALSE(Animations::isSceneTouchEnable()) << "still closed just before 0.5 s";
    host->step(1);
    EXPECT_TRUE(Animations::isSceneTouchEnable()) << "open again 0.5 s after the close";
    tap(layer->convertToWorldSpace(c.homeButton));
    EXPECT_TRUE(advanceUntilScene(c.homeLeadsTo)) << "the home button works again";
    TearDown();
    SetUp();
  }
}

TEST_F(ExitDialog, ClosingUnderTheLoadingOverlayShowsTheBannerThenHidesItAgain) {
  exitMenu* dialog = dialogOverProbe();
  bannerKnown();
  store().setBool(stored::isOnLoading.key, true);  // read again at the close
  back();
  const double closed = now() + kFrame / 2;
  back();
  ASSERT_FALSE(dialog->isDialogOpen());
  const std::vector<std::string> sent = messagesSince(closed);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front(), "showAd");
  EXPECT_EQ(sent.back(), "hideAd");
  EXPECT_FLOAT_EQ(probe->getScaleY(), 1) << "left unsqueezed under the overlay";
}

TEST_F(ExitDialog, YesEndsTheRunWithCodeZeroAndTheStoreWritten) {
  exitMenu* dialog = dialogOverProbe();
  back();
  waitFor(1);
  const Vec2 yes = centreOf(dialog->getYesButton());
  store().setString("lastWords", "kept");
  const size_t soundsBefore = host->trace().count("effect");
  tap(yes);
  EXPECT_EQ(host->trace().count("effect"), soundsBefore) << "no sound, no confirmation";
  EXPECT_TRUE(Stage::get().hasEnded());
  EXPECT_EQ(Stage::get().getExitCode(), 0);
  ASSERT_EQ(host->trace().count("exit"), 1u);
  EXPECT_EQ(host->trace().find("exit").front().value, "0");
  std::ifstream file(writable("store.json"));
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("\"lastWords\""), std::string::npos) << text.str();
}

// Its buttons are tested even while it is closed, so the scene file keeps them out of
// reach at rest: a tap where "yes" shows when open does nothing before or after.
TEST_F(ExitDialog, ClosedItsButtonsAreOutOfReachButTheyActWhereverTheyShow) {
  exitMenu* dialog = dialogOverProbe();
  back();
  waitFor(1);
  const Vec2 yes = centreOf(dialog->getYesButton());
  back();
  waitFor(1);
  tap(yes);
  EXPECT_FALSE(Stage::get().hasEnded()) << "closed: nothing where yes stood";

  back();
  waitFor(1);
  back();
  host->step(3);  // "exitOut" has only begun: "no" is still on screen
  const size_t showsBefore = host->trace().count("java-out", "showAd");
  tap(centreOf(dialog->getNoButton()));
  EXPECT_GT(host->trace().count("java-out", "showAd"), showsBefore)
      << "a closed dialog's visible no closes it again";
}

// Back three times within 0.5 s: open, close, open. The close's reopening of scene input
// must not land under the open dialog.
TEST_F(ExitDialog, AQuickReopeningCancelsTheCloseReopeningOfSceneInput) {
  exitMenu* dialog = dialogOverProbe();
  back();
  back();
  back();
  ASSERT_TRUE(dialog->isDialogOpen());
  waitFor(1);
  EXPECT_FALSE(Animations::isSceneTouchEnable());
  back();
  waitFor(0.5);
  EXPECT_TRUE(Animations::isSceneTouchEnable());
}

// A dialog taken away with its screen: neither the exit list's answer nor the back key,
// whose listener is not tied to the node, reaches it.
TEST_F(ExitDialog, ADialogThatIsGoneHearsNothing) {
  struct Case {
    const char* name;
    bool waitsForTheList;
  };
  const Case cases[] = {{"waiting for its exit list", true}, {"listening to the back key", false}};
  serveExitList(LoopbackHttpServer::Behaviour::Serve);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    probe = launchProbe();
    if (c.waitsForTheList) feedHasTheExitPicture();
    const size_t listeners = Stage::get().events().listenerCount();
    exitMenu* dialog = exitMenu::createExitMenu(nullptr, probe);
    probe->addChild(dialog, exitMenu::kZOrder);
    EXPECT_EQ(dialog->isDialogReady(), !c.waitsForTheList);
    probe->removeChild(dialog);  // released
    host->step();
    back();
    host->step();
    EXPECT_TRUE(Animations::isSceneTouchEnable()) << "no dialog opened";
    EXPECT_EQ(dialogLogLines(""), 0u);
    EXPECT_EQ(Stage::get().events().listenerCount(), listeners) << "none of its listeners left";
    TearDown();
    SetUp();
  }
}

// The promotion dialog: the exit picture downloaded, the server answering the exit list.
TEST_F(ExitDialog, ThePromotionDialogNeedsTheExitPictureAndAnAnswer) {
  struct Case {
    const char* name;
    bool pictureDownloaded;
    LoopbackHttpServer::Behaviour answer;
    bool promotion;
    int pictureWidth = 400;  // past 8192 no texture may use it: as if it were not there
    int requests = 1;
  };
  using B = LoopbackHttpServer::Behaviour;
  const Case cases[] = {
      {"picture and answer", true, B::Serve, true},
      {"no picture yet", false, B::Serve, false},
      // Its flag says downloaded, so the feed asks for nothing; the dialog shows no tiles.
      {"a picture no texture may use", false, B::Serve, false, 9000, 0},
      {"the server has no list", true, B::NotFound, false},
      {"the server fails", true, B::ServerError, false},
      {"the server hangs past the time-out", true, B::Hang, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serveExitList(c.answer);
    probe = launchProbe();
    if (c.pictureDownloaded || c.pictureWidth != 400) {
      feedHasTheExitPicture(kExitList, c.pictureWidth, c.pictureWidth == 400 ? 400 : 2);
    }
    const int hitsBefore = server.hits(PromotionServer::kExitListPath);
    exitMenu* dialog = exitMenu::createExitMenu(nullptr, probe);
    probe->addChild(dialog, exitMenu::kZOrder);
    EXPECT_EQ(dialog->isDialogReady(), !c.pictureDownloaded) << "ready at once without a request";
    host->step();
    EXPECT_TRUE(dialog->isDialogReady());
    EXPECT_EQ(server.hits(PromotionServer::kExitListPath) - hitsBefore, c.requests)
        << "the feed's request without the picture, the dialog's own with it";
    EXPECT_EQ(dialog->hasTiles(), c.promotion);
    EXPECT_EQ(dialog->getRateUsButton() != nullptr, c.promotion);
    if (c.promotion) {
      EXPECT_EQ(dialog->getTile(0)->getTexture()->getPixelsWide(), 400) << "the downloaded atlas";
    }
    back();
    EXPECT_TRUE(dialog->isDialogOpen()) << "either variant opens";
    TearDown();
    SetUp();
  }
}

// The whole path: the feed downloads the exit atlas the server's list names, and the next
// dialog cuts its tiles from that file.
TEST_F(ExitDialog, TheFeedsDownloadedAtlasBecomesTheTiles) {
  server.put("/art/exit.png", pngBytes(400, 400), "image/png");
  server.put(PromotionServer::kExitListPath,
             "<ids>com.quill.one,com.quill.two,com.quill.three,com.quill.four</ids><img>" +
                 server.url("/art/exit.png") + "</img>",
             "text/xml");
  probe = launchProbe();
  Promotion::instance()->callForLinks();
  host->step(2);  // the list's answer, then the picture
  ASSERT_TRUE(store().getBool(stored::downloadExitImageComplete.key, false));
  exitMenu* dialog = exitMenu::createExitMenu(nullptr, probe);
  probe->addChild(dialog, exitMenu::kZOrder);
  host->step();
  ASSERT_TRUE(dialog->hasTiles());
  EXPECT_EQ(dialog->getTile(0)->getTexture()->getPixelsWide(), 400);
  back();
  dialog->setAdRow(1);
  waitFor(1);
  tap(centreOf(dialog->getTile(1)));
  EXPECT_EQ(urls(), std::vector<std::string>{"market://details?id=com.quill.four"});
}

TEST_F(ExitDialog, TheTilesOpenTheStorePagesOfTheirRow) {
  struct Case {
    int row;
    int tile;
    const char* opens;
  };
  const Case cases[] = {
      {0, 0, "market://details?id=com.quill.one"},
      {0, 1, "market://details?id=com.quill.two"},
      {1, 0, "market://details?id=com.quill.three"},
      {1, 1, "market://details?id=com.quill.four"},
  };
  serveExitList(LoopbackHttpServer::Behaviour::Serve);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("row ") + std::to_string(c.row) + " tile " + std::to_string(c.tile));
    probe = launchProbe();
    feedHasTheExitPicture();
    exitMenu* dialog = exitMenu::createExitMenu(nullptr, probe);
    probe->addChild(dialog, exitMenu::kZOrder);
    host->step();
    ASSERT_TRUE(dialog->hasTiles());
    back();
    dialog->setAdRow(c.row);
    waitFor(1);
    EXPECT_EQ(dialog->getTile(c.tile)->getTextureRect().origin.y, 200.0f * c.row);
    EXPECT_EQ(dialog->getTile(c.tile)->getTextureRect().origin.x, 200.0f * c.tile);
    tap(centreOf(dialog->getTile(c.tile)));
    EXPECT_EQ(urls(), std::vector<std::string>{c.opens});
    EXPECT_FALSE(dialog->isDialogOpen()) << "a store link closes the dialog";
    TearDown();
    SetUp();
  }
}

TEST_F(ExitDialog, RateUsOpensThisGamesStorePageAndCloses) {
  serveExitList(LoopbackHttpServer::Behaviour::Serve);
  probe = launchProbe();
  feedHasTheExitPicture();
  exitMenu* dialog = exitMenu::createExitMenu(nullptr, probe);
  probe->addChild(dialog, exitMenu::kZOrder);
  host->step();
  back();
  waitFor(1);
  tap(centreOf(dialog->getRateUsButton()));
  EXPECT_EQ(urls(), std::vector<std::string>{"market://details?id=com.QuillWorks.GlimmerVeil"});
  EXPECT_FALSE(dialog->isDialogOpen());
  EXPECT_FALSE(Stage::get().hasEnded());
}

// A name from the server that is not a package name opens nothing, and says so once.
TEST_F(ExitDialog, ATileWhoseNameIsNoPackageNameOpensNothing) {
  serveExitList(LoopbackHttpServer::Behaviour::Serve);
  probe = launchProbe();
  feedHasTheExitPicture("<ids>javascript:alert(1),com.quill.two,com.quill.three,x</ids>");
  exitMenu* dialog = exitMenu::createExitMenu(nullptr, probe);
  probe->addChild(dialog, exitMenu::kZOrder);
  host->step();
  for (int i = 0; i < 2; ++i) {
    back();
    dialog->setAdRow(0);
    waitFor(1);
    tap(centreOf(dialog->getTile(0)));
    waitFor(1);
  }
  EXPECT_TRUE(urls().empty());
  EXPECT_EQ(dialogLogLines("not a package name"), 2u) << "names 1 and 4, each once";
  EXPECT_FALSE(dialog->isDialogOpen()) << "the tile still closes the dialog";
}

// The exit picture's path lost while its flag says complete: the default dialog's nodes
// answer, and nothing of the hidden promotion dialog does.
TEST_F(ExitDialog, WithoutAPicturePathTheDefaultButtonsAloneAct) {
  serveExitList(LoopbackHttpServer::Behaviour::Serve);
  probe = launchProbe();
  feedHasTheExitPicture();
  store().setString(stored::exitImagePath.key, "NULL");
  exitMenu* dialog = exitMenu::createExitMenu(nullptr, probe);
  probe->addChild(dialog, exitMenu::kZOrder);
  host->step();
  EXPECT_FALSE(dialog->hasTiles());
  EXPECT_EQ(dialog->getRateUsButton(), nullptr);
  back();
  waitFor(1);
  for (float x = 20; x < 640; x += 40)
    for (float y = 20; y < 960; y += 40)
      if (!dialog->getYesButton()->getBoundingBox().containsPoint(
              dialog->getTextNode()->convertToNodeSpace({x, y})))
        host->tap({x, y});
  host->step();
  EXPECT_TRUE(urls().empty());
  EXPECT_FALSE(Stage::get().hasEnded());
}

}  // namespace
}  // namespace gv::test
