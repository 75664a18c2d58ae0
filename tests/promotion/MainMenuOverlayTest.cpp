// What the main menu's promotion overlay brings up from the rules' switches and the
// pictures the feed left, and where the taps on it lead.
#include <string>
#include <vector>

#include "MainMenuOverlayFixture.h"
#include "bridge/PrivacyPage.h"
#include "gv/texture/Texture.h"

namespace gv::test {
namespace {

// What comes up when the menu opens: the rules' two switches, the pictures the feed
// downloaded, and whether the server answers decide it.
TEST_F(MainMenuOverlay, TheSwitchesAndTheReadyPicturesDecideWhatComesUp) {
  // One row is what the feed left, how the server answers and what must be on screen a second
  // later. In these rows the picture and the modal are never up together, and the privacy button
  // shows when the rules were read and their first switch is on.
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
    // The hits add up over the rows, so a row's own requests are the difference. The stored text
    // "NULL" alone keeps the request back: an empty text or one in another format still asks once.
    EXPECT_EQ(server.hits(PromotionServer::kRulesPath) - rulesHitsBefore,
              c.feed.rules == "NULL" ? 0 : 1);
    waitFor(1);
    EXPECT_EQ(overlay->isPictureUp(), c.pictureUp);
    EXPECT_EQ(overlay->isPolicyOpen(), c.modalUp);
    EXPECT_EQ(modalShows(), c.modalUp);
    EXPECT_EQ(overlay->getPrivacyButton()->isVisible(), c.privacyShown);
    EXPECT_EQ(thumbnailShows(), c.thumbnailCycles);
    if (c.thumbnailCycles) {
      // One whole tile period moves the index on whatever moment of the cycle this starts from, so
      // the check needs no exact time; the test of the thumbnail's taps pins the times.
      const int tile = overlay->getTileIndex();
      waitFor(mainAd::kTileSeconds);
      EXPECT_NE(overlay->getTileIndex(), tile) << "the icons cycle";
    }
    // Holds for the row with the empty stored text alone: the "NULL" row is not empty, and the
    // others have a rules text.
    if (c.feed.thumbnail && !c.thumbnailCycles && c.feed.rules.empty()) {
      EXPECT_EQ(overlay->getThumbnail()->getOpacity(), 0) << "made fully transparent";
    }
    // Compares two booleans, so a row that must not read the rules fails if 3 turns up all the
    // same. An absent key gives -1 and counts as not read.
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
  // The first switch is off and the second on, so the modal comes up by itself. After OK the
  // privacy button stays hidden because of the first switch; with that switch on it comes back, as
  // in the test of the policy link.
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
    // Tile k is the 120 px square in column k % 2 and row k / 2: tile 2 starts at 0, 120 and tile
    // 3 at 120, 120.
    Rect rect;
    const char* opens;
  };
  // The tile is the number of whole 0.7 s periods since the start, modulo 4: 1.5 s holds two, so
  // tile 2, and 2.9 s holds four, which wraps round to tile 0.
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
    // The target is counted from the answer, not from the last tap, so delays do not add up over
    // the rows. It stops one frame early since the tap itself takes a frame: for 0.9 the host runs
    // to 0.9 less a frame and the tap lands on 0.9.
    host->advance(answered + c.at - kFrame - now());
    host->trace().clear();
    tap(centreOf(overlay->getThumbnail()));
    EXPECT_NEAR(now() - answered, c.at, 1e-6);
    EXPECT_EQ(overlay->getTileIndex(), c.tile);
    EXPECT_EQ(overlay->getThumbnail()->getTextureRect(), c.rect);
    EXPECT_EQ(urls(), std::vector<std::string>{c.opens}) << "at once";
    // A tap switches further taps off for a while. The rows lie at least 0.6 s apart and taps are
    // back within 0.5 s, as the end of the test checks, so the next row's tap gets through.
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
    // Half a second is 15 frames of 1/30 s. After 14 nothing has opened and taps are still off;
    // the 15th opens the page, if the row has one, and gives the taps back in the same frame.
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
  // The address outlives this test, so the one found here is put back at the end for the tests
  // that follow.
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
  // Emptied once the modal is up, so that the addresses and log lines compared below belong to the
  // tap on the link alone.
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
  // The trace was not emptied since the link, so the one address is still the link's: OK closes
  // the modal without opening a page.
  EXPECT_EQ(urls().size(), 1u);
  setPrivacyPageUrl(original);
}

// Names from the rules text that are no package names open nothing, and are said once.
TEST_F(MainMenuOverlay, RulesNamesThatAreNoPackageNamesOpenNothing) {
  // Tiles 0 and 2 get bad names, tiles 1 and 3 good ones, and the picture's app gets a web
  // address.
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
  // Tile 2 was never tapped and still counts, so a bad name is reported without waiting for a tap;
  // the tap on tile 0 adds no second line.
  EXPECT_EQ(said, 3u) << "apps 0 and 2 and the picture's app, each once";
}

}  // namespace
}  // namespace gv::test
