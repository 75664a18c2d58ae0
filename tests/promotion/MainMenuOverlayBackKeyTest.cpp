// The back key over the main menu's promotion overlay, and the exit dialog it opens.
#include <string>
#include <vector>

#include "MainMenuOverlayFixture.h"
#include "bridge/ExitPanel.h"

namespace gv::test {
namespace {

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

}  // namespace
}  // namespace gv::test
