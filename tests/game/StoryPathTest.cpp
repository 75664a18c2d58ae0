// The story from the proposal to the spa and from the dress-up to the hotel, the way a
// player walks it: each scene's next button starts the following scene, and the level
// map's buttons 2, 3 and 4 start the invitation, the cleaning and the spa.
#include <string>

#include "GameFixture.h"
#include "scenes/GameSceneFrame.h"
#include "screens/GamePlaySceneSelection.h"

namespace gv::test {
namespace {

class StoryPathTest : public GameFixture {};

TEST_F(StoryPathTest, EachNextButtonStartsTheFollowingScene) {
  struct Case {
    const char* scene;
    const char* next;
  };
  const Case cases[] = {
      {"GamePlaySceneProposal", "GamePlaySceneInvitation"},
      {"GamePlaySceneInvitation", "GamePlaySceneCleaning"},
      {"GamePlaySceneCleaning", "GamePlaySceneSpa"},
      {"GamePlaySceneDressup", "GamePlaySceneParty"},
      {"GamePlaySceneParty", "GamePlayScenePacking"},
      {"GamePlayScenePacking", "GamePlaySceneHotel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    launch(c.scene);
    auto* scene = screen<GameSceneFrame>();
    ASSERT_NE(scene, nullptr);
    host->advance(1);
    tap(centreOf(scene->getNextButton()));
    ASSERT_TRUE(advanceUntilScene(c.next));
    EXPECT_EQ(host->trace().count("scene"), 2u);
    application.reset();
    host.reset();
  }
}

TEST_F(StoryPathTest, TheLevelMapsButtonsTwoToFourStartTheirScenes) {
  const char* scenes[] = {"GamePlaySceneInvitation", "GamePlaySceneCleaning", "GamePlaySceneSpa"};
  for (int n = 2; n <= 4; ++n) {
    SCOPED_TRACE(n);
    launch("GamePlaySceneSelection");
    auto* map = screen<GamePlaySceneSelection>();
    ASSERT_NE(map, nullptr);
    host->advance(2.1);  // the map's buttons answer after their first two seconds
    Node* button = map->getMap()->getChildByPath("bg/btn" + std::to_string(n - 1));
    ASSERT_NE(button, nullptr);
    tap(centreOf(button));
    ASSERT_TRUE(advanceUntilScene(scenes[n - 2], 3));
    application.reset();
    host.reset();
  }
}

}  // namespace
}  // namespace gv::test
