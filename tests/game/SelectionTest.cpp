/*
 * Drives the level map on the headless host and reads the results from its nodes, the stored
 * settings and the host's trace. Each test starts from a freshly launched map, on which buttons
 * only click for the first two seconds, so tests that need a real pick advance past that time
 * first. Many clear the trace just before the tap they examine, so that their counts hold only
 * what the tap caused. Control is followed from a pick through the zoom to the change of scene,
 * with the chosen scene's pictures requested on the way.
 */
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "GameFixture.h"
#include "base/ScreenTable.h"
#include "base/StoredSettings.h"
#include "gv/node/Sprite.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/texture/TextureCache.h"
#include "gv/timeline/Timeline.h"
#include "screens/GamePlaySceneSelection.h"

namespace gv::test {
namespace {

class SelectionTest : public GameFixture {
 protected:
  void SetUp() override {
    launch("GamePlaySceneSelection");
    map = screen<GamePlaySceneSelection>();
    ASSERT_NE(map, nullptr);
  }
  Node* bg() const { return map->getMap()->getChildByName("bg"); }
  Node* mapButton(int j) const { return bg()->getChildByName("btn" + std::to_string(j)); }
  // Points into the running scene, so it has to be fetched again whenever a test replaces that
  // scene.
  GamePlaySceneSelection* map = nullptr;
};

TEST_F(SelectionTest, EnteringStartsMusicCloudsAndDecorations) {
  EXPECT_EQ(host->trace().count("music", "bg.mp3"), 1u);
  Node* firstCloud = bg()->getChildByName("aniC1")->getChildByName("cloud");
  Node* secondCloud = bg()->getChildByName("aniC2")->getChildByName("cloud");
  const Vec2 firstRest = firstCloud->getPosition();
  const Vec2 secondRest = secondCloud->getPosition();
  host->advance(0.4);
  EXPECT_EQ(firstCloud->getPosition(), firstRest) << "clouds wait 0.5 s";
  host->advance(0.3);
  EXPECT_NE(firstCloud->getPosition(), firstRest);
  host->advance(6.5);  // 7.2 s: the second cloud starts at 7.5 or 8.5 s
  EXPECT_EQ(secondCloud->getPosition(), secondRest);
  // This makes 8.7 s in all, past the later of the two possible starts, so the check holds
  // whichever one was chosen.
  host->advance(1.5);
  EXPECT_NE(secondCloud->getPosition(), secondRest);

  for (int k = 1; k <= 7; ++k) {
    SCOPED_TRACE(k);
    Node* decoration = bg()->getChildByName("ani" + std::to_string(k))->getChildByName("deco");
    const Vec2 position = decoration->getPosition();
    const float rotation = decoration->getRotation();
    const float scale = decoration->getScaleX();
    host->advance(0.3);
    // The decorations do not all move in the same way, so a change in position, rotation or scale
    // is enough.
    EXPECT_TRUE(decoration->getPosition() != position || decoration->getRotation() != rotation ||
                decoration->getScaleX() != scale)
        << "idles";
  }
}

TEST_F(SelectionTest, TheTapSparkleEmitsOnlyUnderAFinger) {
  ParticleSystem* sparkle = map->getTapParticles();
  host->advance(1);
  EXPECT_FALSE(sparkle->isActive());
  EXPECT_EQ(sparkle->getParticleCount(), 0u) << "nothing in the corner while no one touches";
  touchDown({300, 500});
  EXPECT_TRUE(sparkle->isActive());
  EXPECT_EQ(sparkle->getPosition(), Vec2(300, 500));
  touchUp({300, 500});
  EXPECT_FALSE(sparkle->isActive());
}

TEST_F(SelectionTest, ButtonsOnlyClickForTheFirstTwoSeconds) {
  host->advance(1);
  host->trace().clear();
  // One touch down, two moves and one touch up make four events, which is where the four clicks
  // and four log lines come from.
  touchDown(centreOf(mapButton(0)));
  touchMove(centreOf(mapButton(0)) + Vec2{3, 0});
  touchMove(centreOf(mapButton(0)) + Vec2{6, 0});
  touchUp(centreOf(mapButton(0)) + Vec2{6, 0});
  EXPECT_EQ(host->trace().count("effect", "sounds/sel_0.mp3"), 4u) << "one for every touch event";
  EXPECT_EQ(host->trace().count("effect", "selection.mp3"), 0u);
  EXPECT_EQ(host->trace().count("log", "GamePlaySceneSelection"), 4u);
  EXPECT_TRUE(map->isPickAllowed());
  EXPECT_FALSE(map->touchGate);
  // Together with the first second this makes at least 2.1 s, just past the lock.
  host->advance(1.1);
  EXPECT_TRUE(map->touchGate) << "open 2 s after the fade";
}

TEST_F(SelectionTest, ButtonLogsItsPosition) {
  host->trace().clear();
  tap(centreOf(mapButton(3)));
  const auto lines = host->trace().find("log", "GamePlaySceneSelection");
  ASSERT_FALSE(lines.empty());
  const Vec2 at = mapButton(3)->getPosition();
  char expected[96];
  std::snprintf(expected, sizeof expected, "position x = %f, y = %f", double(at.x), double(at.y));
  EXPECT_EQ(lines[0].value, expected);
  // The choice is recorded even though picks are still locked this soon after the launch.
  EXPECT_EQ(map->getChosen(), 3);
}

TEST_F(SelectionTest, HomeWorksFromTheStartAndLeavesOnce) {
  host->advance(0.5);  // picks are still locked
  host->trace().clear();
  tap({60, 60});
  // Input closes; building the next screen opens it again.
  const auto inputWrites = host->trace().find("store", stored::touchState.key);
  ASSERT_GE(inputWrites.size(), 2u);
  EXPECT_EQ(inputWrites[0].value, "false");
  EXPECT_TRUE(store().getBool(stored::touchState.key));
  EXPECT_EQ(host->trace().count("effect-stop-all"), 1u);
  EXPECT_EQ(host->trace().count("effect", "selection.mp3"), 1u);
  tap({60, 60});
  EXPECT_EQ(host->trace().count("effect", "selection.mp3"), 1u) << "nothing hears a second tap";
  host->step();
  ASSERT_TRUE(advanceUntilScene("MainMenu"));
  // The second tap must not queue another change of scene, so exactly one is traced.
  EXPECT_EQ(host->trace().count("scene"), 1u);
}

TEST_F(SelectionTest, ComingBackRestartsTheMusicOnlyWhileItIsOn) {
  struct Case {
    const char* name;
    bool musicOn;
    size_t starts;
  };
  const Case cases[] = {{"music on: the map starts bg.mp3 again", true, 1},
                        {"music off: the map leaves it silent", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->advance(3);
    // The setting carries over from one case to the next, so the sound button is tapped only when
    // the stored state differs from the one wanted. With nothing stored, music counts as on.
    if (store().getBool(stored::soundState.key, true) != c.musicOn) tap({580, 60});
    ASSERT_EQ(store().getBool(stored::soundState.key, true), c.musicOn);
    host->trace().clear();
    host->runScene(GamePlaySceneSelection::createScene());  // as coming back from a scene does
    host->step();
    ASSERT_TRUE(advanceUntilScene("GamePlaySceneSelection"));
    map = screen<GamePlaySceneSelection>();
    EXPECT_EQ(host->trace().count("music", "bg.mp3"), c.starts);
  }
}

TEST_F(SelectionTest, HomeIgnoresTapsWhileSceneInputIsClosed) {
  host->advance(3);
  Animations::disableSceneTouch();
  host->trace().clear();
  tap({60, 60});
  EXPECT_EQ(host->trace().count("effect"), 0u);
  // The listeners are still registered, so the silence comes from the closed gate and not from
  // there being nobody to hear the tap.
  EXPECT_NE(Stage::get().events().listenerCount(), 0u);
}

TEST_F(SelectionTest, OnePickZoomsTowardItsButtonAndStartsTheScene) {
  const int j = 4;  // the manicure's button
  host->advance(2.1);
  host->trace().clear();
  touchDown(centreOf(mapButton(j)));
  const double picked = now();
  EXPECT_EQ(host->trace().count("effect", "selection.mp3"), 1u);
  EXPECT_FALSE(map->isPickAllowed());
  touchUp(centreOf(mapButton(j)));
  // Another button, with the index wrapping from 9 back to 0. Its tap would click again if the map
  // were still listening after the pick.
  tap(centreOf(mapButton((j + 1) % 10)));
  EXPECT_EQ(host->trace().count("effect", "sounds/sel_0.mp3"), 1u) << "nothing hears later taps";
  host->step();
  // Buttons count from 0 and zooms from 1, so button 4 plays "zoom5".
  const AnimationInfo* zoom =
      map->getMapTimeline()->getAnimationInfo("zoom" + std::to_string(j + 1));
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(map->getMapTimeline()->getStartFrame(), zoom->startIndex);
  host->advance(1);
  const auto scenes = host->trace().find("scene");
  ASSERT_EQ(scenes.size(), 1u);
  // The zoom's call-back asks for the scene 0.7 s after the pick; the change starts on the
  // following tick.
  EXPECT_NEAR(scenes[0].time - picked, 0.7 + 1.0 / 30, 1e-6);
}

TEST_F(SelectionTest, TheChosenScenesPicturesAreAskedForAtTheTapAndBuiltFrom) {
  const std::vector<std::string> pictures = storyScenePictures(1);
  ASSERT_GE(pictures.size(), 10u);
  host->advance(3);
  // The picture is not cached before the tap, so finding it afterwards shows that the tap asked
  // for it.
  EXPECT_EQ(Stage::get().textures().getTextureForKey(pictures.front()), nullptr);
  const uint64_t decodes = Texture::decodeCount();
  tap(centreOf(mapButton(0)));
  std::map<std::string, Texture*> ahead;
  for (const std::string& file : pictures) {
    ahead[file] = Stage::get().textures().getTextureForKey(file);
    EXPECT_NE(ahead[file], nullptr) << file << " is sized during the zoom";
  }
  // The scene empties the texture cache as it is built, and is still built from these.
  ASSERT_TRUE(advanceUntilScene("GamePlaySceneProposal"));
  size_t shown = 0;
  // A std::function, because the lambda has to call itself for the children.
  const std::function<void(const Node&)> visit = [&](const Node& node) {
    if (const auto* sprite = dynamic_cast<const Sprite*>(&node)) {
      auto it = ahead.find(sprite->getTextureFile());
      if (it != ahead.end()) {
        // Compares addresses, not contents: a picture loaded a second time would look the same but
        // be another Texture.
        EXPECT_EQ(sprite->getTexture(), it->second) << it->first << " was made afresh";
        ++shown;
      }
    }
    for (const Node* child : node.getChildren()) visit(*child);
  };
  visit(*Stage::get().getRunningScene());
  // Counts sprites and not files, so a picture shown twice adds two; hence at least, not exactly,
  // the number of pictures.
  EXPECT_GE(shown, pictures.size());
  EXPECT_EQ(Texture::decodeCount(), decodes) << "headless, nothing is decoded ahead";
}

}  // namespace
}  // namespace gv::test
