#include <cmath>
#include <string>

#include "GameFixture.h"
#include "base/StoredSettings.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/timeline/Timeline.h"
#include "screens/MainMenu.h"

namespace gv::test {
namespace {

constexpr double kFrame = 1.0 / 30;

// The main menu as the first scene: it enters and finishes its fade at t = 0, so the girls'
// cycle and the title's chains count from there. Without promotion data the overlay's
// privacy notice is up; the touches here stay clear of its buttons and link.
class MainMenuTest : public GameFixture {
 protected:
  void SetUp() override {
    launch("MainMenu");
    menu = screen<MainMenu>();
    ASSERT_NE(menu, nullptr);
  }
  // The animation a timeline plays now, by its range.
  static std::string playing(Timeline* timeline) {
    for (const AnimationInfo& animation : timeline->getAnimations()) {
      if (animation.startIndex == timeline->getStartFrame() &&
          animation.endIndex == timeline->getEndFrame()) {
        return animation.name;
      }
    }
    return "";
  }
  MainMenu* menu = nullptr;
};

TEST_F(MainMenuTest, EnteringStartsTheMusicHidesTheBannerAndFindsWhatTheFilePromises) {
  EXPECT_EQ(host->trace().count("music", "bg.mp3"), 1u);
  EXPECT_EQ(host->trace().count("effect", "sounds/welcome1.mp3"), 1u);
  EXPECT_TRUE(store().getBool(stored::bannerAllowed.key));
  EXPECT_TRUE(store().getBool(stored::isOnMain.key));
  EXPECT_FLOAT_EQ(menu->getScaleY(), 1.0f);
  EXPECT_EQ(host->trace().count("java-out", "hideAd"), 1u) << "no banner on the main menu";
  EXPECT_FLOAT_EQ(menu->getMore()->getPositionX(), 240);
  for (int i = 0; i < MainMenu::kEyeballCount; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(menu->getEyeball(i), nullptr);
    EXPECT_EQ(menu->getEyeball(i)->getName(), "eyeBalls");
    EXPECT_EQ(menu->getEyeballHome(i), menu->getEyeball(i)->getPosition());
  }
  EXPECT_NE(menu->getEyeball(0), menu->getEyeball(1)) << "the bride's two bodies";
  // Twenty seconds of the menu: every node, animation and file it names is there.
  host->advance(20);
  for (const TraceEvent& e : host->trace().find("log")) ADD_FAILURE() << e.name << ": " << e.value;
}

TEST_F(MainMenuTest, EnteringUndoesTheBannerSqueezeOfTheScreenBefore) {
  MainMenu* next = MainMenu::create();
  ASSERT_NE(next, nullptr);
  next->setScaleY(0.86f);
  Scene* scene = Scene::create();
  scene->addChild(next);
  host->runScene(scene);
  host->step();
  EXPECT_FLOAT_EQ(next->getScaleY(), 1.0f);
}

TEST_F(MainMenuTest, TheTitleSettlesOnTheNextFrameAndThePlayButtonAfterItsEntrance) {
  // Back to the menu through a fade, so its after-fade step runs during a tick.
  Animations::runScene(MainMenu::createScene());
  host->step();
  ASSERT_TRUE(Stage::get().isInTransition());
  while (Stage::get().isInTransition()) host->step();
  menu = screen<MainMenu>();
  ASSERT_NE(menu, nullptr);
  Timeline* title = menu->getTitleTimeline();
  Timeline* play = menu->getPlayTimeline();
  EXPECT_EQ(playing(title), "enter");
  EXPECT_EQ(playing(play), "");
  host->step();
  EXPECT_EQ(playing(title), "idle");
  EXPECT_TRUE(title->isPlaying());
  EXPECT_EQ(playing(play), "enter");
  host->advance(1.0 - kFrame);
  EXPECT_EQ(playing(play), "enter");
  host->step();
  EXPECT_EQ(playing(play), "idle");
  EXPECT_EQ(playing(menu->getMoreTimeline()), "idle");
  EXPECT_EQ(playing(menu->getGirlTimeline(0)), "main");
}

// Girl 2 steps forward at 1 s and back at 9.4 s; girl 3 forward at 9.8 s and back at 18.2 s;
// then the cycle starts again, girl 2 stepping forward at 19.2 s.
TEST_F(MainMenuTest, TheGirlsTakeTurnsAndTheCycleStartsAgainAfter18Point2Seconds) {
  const Vec2 home2 = menu->getGirlHome(1), home3 = menu->getGirlHome(2);
  const Vec2 front2{535, 418}, front3{514, 462};
  struct Case {
    double at;
    Vec2 girl2;
    Vec2 girl3;
    const char* girl2Plays;  // "" where the rig still holds its frame
    const char* girl3Plays;
  };
  const Case cases[] = {
      {0.9, home2, home3, "", ""},           {1.5, front2, home3, "main", ""},
      {4.3, front2, home3, "main", ""},      {4.5, front2, home3, "idle", ""},
      {9.3, front2, home3, "idle", ""},      {10.3, home2, front3, "idle", "main"},
      {13.1, home2, front3, "idle", "main"}, {13.3, home2, front3, "idle", "idle"},
      {18.1, home2, front3, "idle", "idle"}, {18.7, home2, home3, "idle", "idle"},
      {19.1, home2, home3, "idle", "idle"},  {19.7, front2, home3, "main", "idle"},
  };
  EXPECT_NE(home2, front2);
  EXPECT_NE(home3, front3);
  for (const Case& c : cases) {
    host->advance(c.at - now());
    SCOPED_TRACE("at " + std::to_string(now()));
    EXPECT_EQ(menu->getGirl(1)->getPosition(), c.girl2);
    EXPECT_EQ(menu->getGirl(2)->getPosition(), c.girl3);
    EXPECT_EQ(playing(menu->getGirlTimeline(1)), c.girl2Plays);
    EXPECT_EQ(playing(menu->getGirlTimeline(2)), c.girl3Plays);
  }
}

// A move starts on the tick of its cue and shows from the next one; the second cycle's first
// cue comes 18.2 s after the first's.
TEST_F(MainMenuTest, EachStepOfTheGirlsCycleLeavesOnItsTick) {
  struct Case {
    const char* name;
    int girl;
    double cue;
  };
  const Case cases[] = {{"girl 2 steps forward", 1, 1.0},
                        {"girl 2 steps back", 1, 9.4},
                        {"girl 3 steps forward", 2, 9.8},
                        {"girl 3 steps back", 2, 18.2},
                        {"girl 2 again", 1, 1.0 + 18.2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->advance(c.cue - kFrame - now());
    const Vec2 resting = menu->getGirl(c.girl)->getPosition();
    host->step();
    EXPECT_EQ(menu->getGirl(c.girl)->getPosition(), resting) << "the cue's own tick";
    host->step();
    EXPECT_NE(menu->getGirl(c.girl)->getPosition(), resting);
  }
}

TEST_F(MainMenuTest, TwoQuickTapsOnPlayStartOneChangeAfterTheBounce) {
  host->advance(1.5);
  host->trace().clear();
  tapNode(menu->getPlay());
  const double tapped = now();
  EXPECT_EQ(host->trace().count("effect-stop-all"), 1u);
  EXPECT_EQ(host->trace().count("effect", "sounds/selection.mp3"), 1u);
  EXPECT_FALSE(store().getBool(stored::touchState.key, true));
  EXPECT_EQ(Stage::get().events().listenerCount(), 0u);
  tapNode(menu->getPlay());
  EXPECT_EQ(host->trace().count("effect", "sounds/selection.mp3"), 1u) << "nothing hears it";

  // The bounce: wide and short, then tall and narrow, then round again.
  host->advance(0.2 - kFrame);  // the second tap took a frame
  EXPECT_NEAR(menu->getPlay()->getScaleX(), 0.8f, 1e-3);
  EXPECT_NEAR(menu->getPlay()->getScaleY(), 1.0f, 1e-3);
  host->advance(4 * kFrame);
  EXPECT_GT(menu->getPlay()->getScaleX(), 0.95f);
  EXPECT_LT(menu->getPlay()->getScaleY(), 0.85f);
  EXPECT_TRUE(store().getBool(stored::isOnMain.key));

  EXPECT_EQ(host->trace().count("java-out", "loadAdMobBanner"), 0u);
  ASSERT_TRUE(advanceUntilScene("GamePlaySceneSelection", 2));
  EXPECT_FALSE(store().getBool(stored::isOnMain.key, true));
  // After the bounce: the banner is asked for (its height is not known yet), then shown.
  const double banner = host->trace().timeOf("java-out", "loadAdMobBanner");
  ASSERT_GE(banner, 0);
  EXPECT_GE(host->trace().timeOf("java-out", "showAd", banner), banner);
  const auto scenes = host->trace().find("scene");
  ASSERT_EQ(scenes.size(), 1u);
  // The bounce's 0.55 s ends on the 17th frame after the tap; the change starts on the next.
  EXPECT_NEAR(scenes[0].time - tapped, std::ceil(0.55 * 30) * kFrame + kFrame, 1e-6);
}

TEST_F(MainMenuTest, MoreGamesOpensThePublishersStoreListingAndStays) {
  host->advance(1.5);
  host->trace().clear();
  tapNode(menu->getMore());
  tapNode(menu->getMore());
  const auto urls = host->trace().find("url");
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_EQ(urls[0].name, "market://search?q=pub:Quill+Works");
  EXPECT_EQ(host->trace().count("effect-stop-all"), 2u);
  EXPECT_EQ(host->trace().count("effect", "sounds/selection.mp3"), 2u);
  host->advance(1);
  EXPECT_EQ(host->trace().count("scene"), 0u);
  EXPECT_EQ(screen<MainMenu>(), menu);
}

TEST_F(MainMenuTest, TapsDoNothingWhileSceneInputIsClosed) {
  host->advance(1.5);
  struct Case {
    const char* name;
    Vec2 at;
  };
  const Case cases[] = {{"play", centreOf(menu->getPlay())},
                        {"more games", centreOf(menu->getMore())},
                        {"the garden", {320, 600}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Animations::disableSceneTouch();
    host->trace().clear();
    touchDown(c.at);
    EXPECT_FALSE(menu->getTapParticles()->isActive()) << "not even the sparkle";
    for (int i = 0; i < MainMenu::kEyeballCount; ++i) {
      EXPECT_EQ(menu->getEyeball(i)->getPosition(), menu->getEyeballHome(i));
    }
    touchUp(c.at);
    host->advance(1);
    EXPECT_EQ(host->trace().count("effect"), 0u);
    EXPECT_EQ(host->trace().count("url"), 0u);
    EXPECT_EQ(host->trace().count("scene"), 0u);
    EXPECT_NE(Stage::get().events().listenerCount(), 0u);
  }
}

TEST_F(MainMenuTest, EveryPairOfEyesFollowsAHeldFingerAndSnapsBackWhenItLifts) {
  host->advance(1.5);  // girl 2 is in front; girl 3 waits off the right edge
  const Vec2 fingers[] = {{630, 950}, {10, 10}, {630, 10}, {10, 950}};
  auto sign = [](float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
  touchDown({320, 600});
  for (const Vec2 finger : fingers) {
    SCOPED_TRACE(std::to_string(finger.x) + ", " + std::to_string(finger.y));
    touchMove(finger);
    EXPECT_TRUE(menu->getTapParticles()->isActive());
    EXPECT_EQ(menu->getTapParticles()->getPosition(), finger);
    int shown = 0;
    for (int i = 0; i < MainMenu::kEyeballCount; ++i) {
      SCOPED_TRACE(i);
      Node* eyeball = menu->getEyeball(i);
      const Vec2 home = menu->getEyeballHome(i);
      const Vec2 moved = eyeball->getPosition() - home;
      EXPECT_LE(std::fabs(moved.x), MainMenu::kEyeReach);
      EXPECT_LE(std::fabs(moved.y), MainMenu::kEyeReach);
      const Vec2 eye = eyeball->getParent()->convertToWorldSpace(home);
      if (eye.x < 0 || eye.x > 640) continue;
      ++shown;
      EXPECT_EQ(sign(moved.x), sign(finger.x - eye.x));
      EXPECT_EQ(sign(moved.y), sign(finger.y - eye.y));
    }
    EXPECT_EQ(shown, 3) << "the bride's two bodies and girl 2";
  }
  touchUp({10, 950});
  EXPECT_FALSE(menu->getTapParticles()->isActive());
  for (int i = 0; i < MainMenu::kEyeballCount; ++i) {
    EXPECT_EQ(menu->getEyeball(i)->getPosition(), menu->getEyeballHome(i)) << i;
  }
}

}  // namespace
}  // namespace gv::test
