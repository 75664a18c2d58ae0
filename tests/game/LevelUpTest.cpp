/*
 * Checks the panel that ends a level by ticking the host, tapping at button places and reading
 * back the trace of sounds, scene changes and stored values. A panel goes onto a probe screen
 * through showPanel. It is ready on the second tick, and from then on a tap that leads somewhere
 * plays one selection sound, drops the stage's listeners and starts the change of scene. A tap
 * that leads nowhere must leave listeners in place, so several tests count them. The probe is
 * shared between showPanel calls, so a loop either takes its panel off again or resets
 * application, host and probe together.
 */
#include <cstdlib>
#include <string>

#include "GameFixture.h"
#include "base/ScreenTable.h"
#include "base/StoredSettings.h"
#include "gv/menu/Menu.h"
#include "gv/menu/MenuItemImage.h"
#include "gv/node/Sprite.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/timeline/Timeline.h"
#include "scenes/LevelUp.h"

namespace gv::test {
namespace {

// A finished scene's ending: the probe screen lays the panel over itself as the story
// scenes do, and the panel is then driven by taps at its buttons' places.
class LevelUpTest : public GameFixture {
 protected:
  // Launches the probe on first use and keeps it, so later calls lay new panels over the same
  // screen. The panel is attached before showLevel starts it.
  LevelUp* showPanel(int level, Menu* menu = nullptr) {
    if (probe == nullptr) probe = launchProbe();
    LevelUp* panel = LevelUp::createLevelUp(menu, probe, level);
    EXPECT_NE(panel, nullptr);
    probe->addChild(panel, 20);
    panel->showLevel();
    return panel;
  }
  Node* button(LevelUp* panel, const char* name) {
    return panel->getPanel()->getChildByName("bg")->getChildByName(name);
  }
  // Lets the panel finish coming in, then taps the named button.
  void tapWhenIn(LevelUp* panel, const char* name) {
    host->advance(3);
    // Clearing after the wait drops the cheer's own sound, so a later count of zero effects really
    // means that the tap made none.
    host->trace().clear();
    tapNode(button(panel, name));
  }

  ProbeScreen* probe = nullptr;
};

TEST_F(LevelUpTest, ButtonsComeAliveOnTheFrameAfterTheCheer) {
  LevelUp* panel = showPanel(3);
  const size_t listeners = Stage::get().events().listenerCount();
  host->step();
  EXPECT_EQ(host->trace().count("effect", "congratulation2.mp3"), 1u);
  EXPECT_FALSE(panel->isReady());
  tap({200, 290});  // where home will be
  EXPECT_EQ(host->trace().count("effect", "selection.mp3"), 0u)
      << "a tap before the stars does nothing";
  EXPECT_EQ(Stage::get().events().listenerCount(), listeners);
  host->step();
  EXPECT_TRUE(panel->isReady());
}

TEST_F(LevelUpTest, ButtonsAnswerFromTheReadyFrameWhileThePanelStillGrows) {
  LevelUp* panel = showPanel(3);
  host->step(2);
  ASSERT_TRUE(panel->isReady());
  // Shows that the tap below comes early. At under half size the drawn button is not yet at its
  // final place, so the test taps fixed coordinates instead of using tapNode.
  ASSERT_LT(panel->getPanel()->getChildByName("bg")->getScaleX(), 0.5f) << "still growing";
  tap({200, 290});  // where home stands once the panel has grown
  EXPECT_EQ(host->trace().count("effect", "selection.mp3"), 1u);
  EXPECT_TRUE(advanceUntilScene("GamePlaySceneSelection"));
}

TEST_F(LevelUpTest, PanelShowsTheLevelAndOneOrTwoStars) {
  bool seen[3] = {false, false, false};
  for (long seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    // Seeds 1 to 9 give levels 2 to 10 and seed 10 gives level 1, so the twelve rounds cover all
    // ten level pictures.
    LevelUp* panel = showPanel(int(seed % 10) + 1);
    // Takes the draw in advance, then seeds again so that the panel gets the same number: an even
    // one gives 1 star, an odd one 2. This holds as long as the panel's star draw is the first
    // lrand48 call after the second seeding, during the advance.
    srand48(seed);
    const long draw = lrand48() % 2 + 1;
    srand48(seed);
    host->advance(0.5);
    const auto* picture = dynamic_cast<Sprite*>(button(panel, "level"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getTextureFile(),
              "levelupNumebrs/lev-" + std::to_string(panel->getLevel()) + ".png");
    const AnimationInfo* shown =
        panel->getPanelTimeline()->getAnimationInfo("star" + std::to_string(draw));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(panel->getPanelTimeline()->getStartFrame(), shown->startIndex);
    auto burst = [&](int k) {
      return dynamic_cast<ParticleSystem*>(
          button(panel, ("particleStar" + std::to_string(k)).c_str()));
    };
    EXPECT_GT(burst(1)->getParticleCount(), 0u);
    EXPECT_EQ(burst(2)->getParticleCount() > 0, draw == 2);
    EXPECT_EQ(burst(3)->getParticleCount(), 0u) << "the third burst never plays";
    seen[draw] = true;
    panel->removeFromParent();
  }
  EXPECT_TRUE(seen[1] && seen[2]) << "both draws come up";
}

TEST_F(LevelUpTest, HomeLeadsToTheLevelMapWithEveryListenerGone) {
  LevelUp* panel = showPanel(4);
  tapWhenIn(panel, "home");
  EXPECT_EQ(host->trace().count("effect", "selection.mp3"), 1u);
  tapNode(button(panel, "home"));
  tapNode(button(panel, "refresh"));
  EXPECT_EQ(host->trace().count("effect", "selection.mp3"), 1u) << "every listener is gone";
  EXPECT_EQ(probe->touchesHeard, 0) << "the scene below hears nothing either";
  EXPECT_TRUE(advanceUntilScene("GamePlaySceneSelection"));
  EXPECT_EQ(host->trace().count("store", stored::soundState.key), 0u) << "the panel stores nothing";
}

TEST_F(LevelUpTest, LastLevelHasNoNextButton) {
  LevelUp* panel = showPanel(10);
  // The button still exists at level 10 but is scaled to nothing, so a tap at its place has no
  // area to hit.
  EXPECT_FLOAT_EQ(button(panel, "next")->getScale(), 0);
  tapWhenIn(panel, "next");
  EXPECT_EQ(host->trace().count("effect"), 0u);
  EXPECT_NE(Stage::get().events().listenerCount(), 0u);
  tapNode(button(panel, "home"));
  EXPECT_TRUE(advanceUntilScene("GamePlaySceneSelection")) << "home still works";
}

// Replay builds a fresh scene of the level just played, next the following one; each story
// scene joins this test as soon as it is in the screen table.
TEST_F(LevelUpTest, ReplayAndNextStartTheirScene) {
  int checked = 0;
  for (int level = 1; level <= 10; ++level) {
    struct Case {
      const char* button;
      int leadsTo;
    };
    for (const Case& c : {Case{"refresh", level}, Case{"next", level + 1}}) {
      const ScreenEntry* scene = findStoryScene(c.leadsTo);
      // Level 10's next is left out by number as well, because the panel hides that button
      // whatever the table holds. With all ten scenes present, 10 replays and 9 nexts make 19
      // checks.
      if (scene == nullptr || (level == 10 && c.leadsTo == 11)) continue;
      SCOPED_TRACE(std::string(c.button) + " from level " + std::to_string(level));
      LevelUp* panel = showPanel(level);
      tapWhenIn(panel, c.button);
      EXPECT_EQ(host->trace().count("effect", "selection.mp3"), 1u);
      ASSERT_TRUE(advanceUntilScene(scene->className));
      EXPECT_EQ(host->trace().count("scene"), 1u);
      ++checked;
      // The change of scene has replaced the probe screen, so everything is torn down and probe is
      // cleared. Otherwise the next showPanel would add its panel to a screen that is gone.
      application.reset();
      host.reset();
      probe = nullptr;
    }
  }
  EXPECT_GT(checked, 0) << "replay of the proposal scene at least";
}

// Mended: replay and next look for their scene before they remove the listeners, so a
// number with no scene leaves the panel working, back key and all.
TEST_F(LevelUpTest, ReplayAndNextWithoutASceneDoNothingAtAll) {
  struct Case {
    const char* name;
    int level;
    const char* button;
    int leadsTo;
  };
  // Every level has its scene now; only a panel past the last one leads nowhere.
  const Case cases[] = {
      {"next after the last scene", 10, "next", 11},
      {"replay of a level past the last", 11, "refresh", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(findStoryScene(c.leadsTo), nullptr);
    LevelUp* panel = showPanel(c.level);
    tapWhenIn(panel, c.button);
    const size_t listeners = Stage::get().events().listenerCount();
    EXPECT_EQ(host->trace().count("effect"), 0u);
    EXPECT_EQ(host->trace().count("scene"), 0u);
    EXPECT_GT(listeners, 0u);
    // A change of scene may start some time after its tap, so a second passes before the count is
    // read again.
    host->advance(1);
    EXPECT_EQ(host->trace().count("scene"), 0u);
    panel->removeFromParent();
  }
}

TEST_F(LevelUpTest, SceneNumbersOutsideTheTableChangeNothing) {
  launchProbe();
  for (int n : {-1, 0, 11, 99}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(findStoryScene(n), nullptr);
    runStoryScene(n);
    host->step();
    EXPECT_EQ(sceneName(), "ProbeScreen");
  }
}

TEST_F(LevelUpTest, TouchesPassThroughToTheSceneBelow) {
  LevelUp* panel = showPanel(2);
  host->advance(3);
  const int before = probe->touchesHeard;
  tap({600, 900});
  EXPECT_EQ(probe->touchesHeard, before + 1);
  ASSERT_NE(panel, nullptr);
}

TEST_F(LevelUpTest, AGivenMenuIsDisabledAndHidden) {
  // The menu has to sit on the probe before the panel is made, so the test launches the probe
  // itself and showPanel reuses it.
  probe = launchProbe();
  Menu* menu = Menu::create({MenuItemImage::create("home.png", "home.png", [](Ref*) {})});
  probe->addChild(menu);
  showPanel(1, menu);
  EXPECT_FALSE(menu->isEnabled());
  EXPECT_FALSE(menu->isVisible());
}

}  // namespace
}  // namespace gv::test
