// The packing scene on the headless host, touched at its nodes' places: its state table
// with each step's sounds at their times, quick keys that finish the number before the
// phone's first screen (mended), the phone's screens, wrong and silent taps, the items into
// the suitcase in any order with the arrow on the lowest unpacked one, drops and packed
// items, the two visits, the pop-ups' hints, and the ring that stops when the player leaves.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "StepTableFixture.h"
#include "gv/node/Sprite.h"
#include "gv/service/RecordingAudioBackend.h"
#include "gv/timeline/Timeline.h"
#include "scenes/GamePlayScenePacking.h"
#include "scenes/LevelUp.h"
#include "screens/GamePlaySceneSelection.h"

namespace gv::test {
namespace {

using Packing = GamePlayScenePacking;
using Step = Packing::Step;

struct Sound {
  const char* name;  // an effect, or "stop-all"
  double after;      // seconds after the step's input
};

class PackingTest : public StepTableFixture<Packing> {
 protected:
  void SetUp() override {
    launch("GamePlayScenePacking");  // the intro starts on this first frame
    scene = screen<Packing>();
    ASSERT_NE(scene, nullptr);
  }
  void restart() {
    application.reset();
    host.reset();
    played = 0;
    SetUp();
  }

  static Vec2 middle(const Rect& r) { return {r.midX(), r.midY()}; }
  Vec2 item(int i) const { return centreOf(scene->getItem(i)); }
  Vec2 box() const { return centreOf(scene->getBox(0)); }
  Vec2 home(int k) const { return scene->getCharacter(k).home; }
  Vec2 at(int k) const { return scene->getCharacter(k).node->getPosition(); }

  void dial(int keys) {
    for (int k = 0; k < keys; ++k) {
      if (k > 0) host->step(3);
      tap(middle(Packing::kDialRect));
    }
  }
  // Drags item i toward `to` in ten moves, stopping on the move that packs it, and lifts.
  void drag(int i, Vec2 to) {
    const Vec2 from = item(i);
    touchDown(from);
    for (int n = 1; n <= 10 && !scene->isPacked(i); ++n)
      touchMove(from + (to - from) * (float(n) / 10));
    touchUp(to);
  }
  void pack(int i) { drag(i, box()); }

  // Rows 0 to 5 bring the scene to its packing, row 6 + i packs item i.
  struct Timed {
    Row row;
    std::vector<Sound> sounds;
  };
  std::vector<Timed> timedRows() {
    const double voice = w(0.8333);
    std::vector<Timed> all = {
        // The first scene enters at t = 0 without a fade: its intro starts there.
        {{"the intro: 5 s", nullptr, w(5), 0},
         {{"packing/s-start.mp3", 0},
          {"packing/whooshOut.mp3", 0},
          {"packing/whooshOut.mp3", w(1)}}},
        {{"a tap anywhere: the pop-up, then the question at 6 s",
          [this] {
            tap({320, 480});
          },
          w(6), 1},
         {{"selection.mp3", 0},
          {"jump_0.mp3", 0},
          {"packing/p1.mp3", voice},
          {"whoosh.mp3", w(4.5)},
          {"proposal/s-when-restaurant-rejected.mp3", w(5.5)}}},
        {{"the first answer is turned down: 1.7 s", [this] { tap(middle(Packing::kReplyRect)); },
          w(1.7), 2},
         {{"selection.mp3", 0}, {"proposal/s-when-restaurant-rejected.mp3", w(1.2)}}},
        {{"the second answer is taken: the phone at 5.7 s",
          [this] { tap(middle(Packing::kReplyRect)); }, w(5.7), 3},
         {{"selection.mp3", 0},
          {"proposal/girl-expression.mp3", voice},
          {"jump_0.mp3", w(1.1333)},
          {"proposal/popupsNew2.mp3", w(1.7666)}}},
        {{"the phone's first screen at 6.4 s", [this] { host->advance(0.7); }, 0, 3}, {}},
        {{"five keys: the call, the walk-outs and the suitcase, 17.267 s", [this] { dial(5); },
          w(17.267), 4},
         {{"proposal/call-going.mp3", 0},
          {"stop-all", w(1.333)},
          {"proposal/call-going.mp3", w(1.833)},
          {"stop-all", w(3.166)},
          {"proposal/call-going.mp3", w(3.666)},
          {"stop-all", w(4.999)},
          {"jump_0.mp3", w(5.232)},
          {"packing/p0.mp3", w(5.732)},
          {"whooshOut.mp3", w(10.5)},
          {"whooshOut.mp3", w(13.167)},
          {"whooshOut.mp3", w(13.667)}}},
    };
    for (int i = 0; i < Packing::kItemCount; ++i) {
      const bool last = i == Packing::kItemCount - 1;
      all.push_back(
          {{"an item into the suitcase; input stays open", [this, i] { pack(i); }, 0, last ? 5 : 4},
           {}});
    }
    return all;
  }
  std::vector<Row> rows() override {
    std::vector<Row> all;
    for (const Timed& t : timedRows()) all.push_back(t.row);
    return all;
  }
  static constexpr size_t kToPacking = 6;

  void expectSounds(double from, const std::vector<Sound>& sounds) {
    for (const Sound& s : sounds) {
      const bool stop = std::string(s.name) == "stop-all";
      const double heard = host->trace().timeOf(stop ? "effect-stop-all" : "effect",
                                                stop ? "" : s.name, from + s.after - 0.02);
      EXPECT_NEAR(heard, from + s.after, 0.005) << s.name << " " << s.after << " s after the input";
    }
  }
  int shownDigits() const {
    int shown = 0;
    for (int n = 1; n <= 6; ++n) {
      if (scene->getPanel(Packing::Phone)
              ->getChildByPath("phone/digits" + std::to_string(n))
              ->isVisible())
        shown = n;
    }
    return shown;
  }
  LevelUp* levelPanel() const { return levelPanelOf(scene); }
  bool inAnimation(Timeline* timeline, const char* name) const {
    const AnimationInfo* info = timeline->getAnimationInfo(name);
    const int frame = timeline->getCurrentFrame();
    return info != nullptr && frame >= info->startIndex && frame <= info->endIndex;
  }
};

TEST_F(PackingTest, EveryStepOpensItsInputAtItsTimeWithItsSounds) {
  const std::vector<Timed> table = timedRows();
  std::vector<double> inputAt;
  for (const Timed& t : table) {
    SCOPED_TRACE(t.row.name);
    inputAt.push_back(now());
    Row row = t.row;
    row.act = [&] {
      if (!t.row.act) return;
      t.row.act();
      inputAt.back() = now();  // the frame of the last tap
    };
    playRowToItsFrame(row, [&] { tap({320, 300}); });  // that tap is ignored: input is closed
  }
  EXPECT_EQ(wrongTaps(), 0u);
  EXPECT_EQ(scene->itemCount, Packing::kItemCount);
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(table[i].row.name);
    expectSounds(inputAt[i], table[i].sounds);
  }
  EXPECT_EQ(host->trace().count("effect", "jump_1.mp3"), size_t(Packing::kItemCount));

  // The story page with the tenth item, the panel for level 9 when its 75 frames of
  // "enter" are over.
  EXPECT_NE(scene->getChildByName("book8"), nullptr);
  const double packedAt = host->trace().find("effect", "jump_1.mp3").back().time;
  for (int n = 0; n < 30 * 5 && levelPanel() == nullptr; ++n) host->step();
  EXPECT_NEAR(now() - packedAt, w(2.4), 0.001);
  ASSERT_NE(levelPanel(), nullptr);
  EXPECT_EQ(levelPanel()->getLevel(), 9);
  EXPECT_EQ(scene->getHomeButton()->getScaleX(), 0);
}

// The groom waits off the right edge and the bride off the left until the intro brings them
// in; then each pop-up's hint loops while its tap is awaited, and what played once before
// it has come to its end.
TEST_F(PackingTest, EachPopUpsHintLoopsWhileItsTapIsAwaited) {
  EXPECT_EQ(at(Packing::kGroom), Vec2(1040, home(Packing::kGroom).y));
  EXPECT_EQ(at(Packing::kBride), Vec2(-400, home(Packing::kBride).y));
  Timeline* room = scene->getSceneTimeline();
  Timeline* question = scene->getPanelTimeline(Packing::Question);
  struct Shown {
    Timeline* timeline;
    const char* animation;
    bool looped;
  };
  struct Case {
    const char* name;
    size_t rowsPlayed;
    std::vector<Shown> shown;
  };
  const Case cases[] = {
      {"the intro: tap anywhere", 1, {{room, "enter", true}}},
      {"the start: the question's first arrow",
       2,
       {{room, "enter", false},
        {scene->getPanelTimeline(Packing::Popup), "enter", false},
        {question, "arrow1", true}}},
      {"the first answer: the second arrow", 3, {{question, "arrow2", true}}},
      {"the second answer: the phone comes up",
       4,
       {{question, "r2", false}, {scene->getPanelTimeline(Packing::Phone), "enter", false}}},
      {"the phone's first screen",
       5,
       {{scene->getPanelTimeline(Packing::Phone), "num0Idle", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    playTo(c.rowsPlayed);
    if (c.rowsPlayed == 1) {
      EXPECT_EQ(at(Packing::kGroom), home(Packing::kGroom));
      EXPECT_EQ(at(Packing::kBride), home(Packing::kBride));
    }
    // Until a loop has come round and a single play has ended.
    int frames = 0;
    for (const Shown& s : c.shown) {
      const AnimationInfo* info = s.timeline->getAnimationInfo(s.animation);
      ASSERT_NE(info, nullptr) << s.animation;
      EXPECT_TRUE(inAnimation(s.timeline, s.animation)) << s.animation;
      frames = std::max(frames, s.looped ? info->endIndex - info->startIndex
                                         : info->endIndex - s.timeline->getCurrentFrame());
    }
    host->step(frames + 2);
    for (const Shown& s : c.shown) {
      EXPECT_TRUE(inAnimation(s.timeline, s.animation)) << s.animation;
      EXPECT_EQ(s.timeline->isPlaying(), s.looped) << s.animation;
    }
  }
}

// After the second answer input opens at 5.7 s with the phone coming up, and its first
// screen follows at 6.4 s. Keys in between are taken; six of them finish the number.
TEST_F(PackingTest, QuickKeysBeforeThePhonesFirstScreenAreNotUndoneByIt) {
  struct Case {
    const char* name;
    int keys;
    bool callStarted;
  };
  const Case cases[] = {
      {"six keys finish the number: the call runs on with input closed", 6, true},
      {"two keys: the phone starts over on its first screen", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    playTo(4);  // input has just opened, 5.7 s after the second answer
    const double opened = now();
    for (int k = 0; k < c.keys; ++k) {
      if (k > 0) host->step();
      tap(middle(Packing::kDialRect));
    }
    const double lastKey = now();
    ASSERT_LT(lastKey - opened, 0.6);
    host->advance(0.7 - (lastKey - opened) + 0.1);  // past the 6.4 s call
    if (!c.callStarted) {
      EXPECT_EQ(scene->step, int(Step::Dialling));
      EXPECT_EQ(scene->subStep, 1);
      EXPECT_EQ(shownDigits(), 0);
      EXPECT_TRUE(scene->touchGate);
      dial(5);
      EXPECT_EQ(scene->step, int(Step::Packing)) << "five more keys make the call";
      continue;
    }
    EXPECT_EQ(scene->step, int(Step::Packing));
    EXPECT_EQ(scene->subStep, 0);
    EXPECT_FALSE(scene->touchGate) << "the 6.4 s call leaves the call's input closed";
    EXPECT_TRUE(scene->getPanel(Packing::Phone)->getChildByPath("phone/calling")->isVisible())
        << "and the phone goes on calling";
    // Nothing can be packed before the suitcase is in.
    drag(0, box());
    EXPECT_FALSE(scene->isPacked(0));
    for (int n = 0; n < 30 * 30 && !scene->touchGate; ++n) host->step();
    EXPECT_NEAR(now() - lastKey, w(17.267), 0.001) << "input opens with the suitcase in";
    EXPECT_EQ(scene->getBox(0)->getPosition(), Vec2(121, 150));
    pack(0);
    EXPECT_TRUE(scene->isPacked(0));
  }
}

TEST_F(PackingTest, ThePhoneShowsItsEmptyScreenAndCallsOnTheFifthKey) {
  playTo(5);
  EXPECT_EQ(scene->subStep, 1);
  EXPECT_EQ(shownDigits(), 0) << "num0Idle";
  for (int key = 1; key <= 5; ++key) {
    SCOPED_TRACE(key);
    tap(middle(Packing::kDialRect));
    EXPECT_EQ(host->trace().count("effect", "proposal/mobile-button.mp3"), size_t(key));
    if (key < 5) {
      EXPECT_EQ(shownDigits(), key) << "num" << key << "Idle";
      EXPECT_EQ(scene->subStep, key + 1);
      EXPECT_TRUE(scene->touchGate);
    }
  }
  EXPECT_FALSE(scene->touchGate) << "the fifth key starts the call";
  EXPECT_EQ(scene->step, int(Step::Packing));
  EXPECT_EQ(scene->subStep, 0);
  EXPECT_EQ(scene->itemIndex, 0);
  EXPECT_EQ(shownDigits(), 0) << "the screen says it is calling";
}

TEST_F(PackingTest, MissesAreWrongTapsExceptWhilePacking) {
  struct Case {
    const char* name;
    size_t rowsPlayed;
    Vec2 tap;
    bool wrong;
  };
  const Case cases[] = {
      {"below the question, first answer", 2, {40, 200}, true},
      {"below the question, second answer", 3, {320, 250}, true},
      {"beside the phone", 5, {560, 500}, true},
      {"beside the items while packing", 7, {250, 300}, false},
      {"after the last item", 16, {320, 300}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    playTo(c.rowsPlayed);
    const int stepBefore = scene->step;
    const int subStepBefore = scene->subStep;
    const size_t before = wrongTaps();
    touchDown(c.tap);
    for (int i = 0; i < Packing::kItemCount; ++i) EXPECT_FALSE(scene->isPicked(i));
    touchUp(c.tap);
    EXPECT_EQ(wrongTaps(), before + (c.wrong ? 1 : 0));
    EXPECT_EQ(scene->step, stepBefore);
    EXPECT_EQ(scene->subStep, subStepBefore);
    EXPECT_TRUE(scene->touchGate);
  }
}

TEST_F(PackingTest, ItemsGoInAnyOrderAndTheArrowShowsTheLowestUnpacked) {
  playTo(kToPacking);
  Timeline* arrow = scene->getPanelTimeline(Packing::Arrow);
  for (int i = Packing::kItemCount - 1; i >= 0; --i) {
    SCOPED_TRACE(i);
    pack(i);
    EXPECT_TRUE(scene->isPacked(i));
    EXPECT_EQ(scene->itemCount, Packing::kItemCount - i);
    host->advance(0.9);  // over the suitcase, then down into it
    Node* packed = scene->getItem(i);
    EXPECT_EQ(packed->getPosition(), Packing::kInTheBox);
    EXPECT_EQ(packed->getLocalZOrder(), 3) << "behind the suitcase's front";
    EXPECT_NEAR(std::fmod(packed->getRotation(), 360.0f), 0, 0.01);
    if (i > 0) {
      EXPECT_EQ(scene->subStep, 0);
      EXPECT_TRUE(arrow->isPlaying());
      EXPECT_GE(arrow->getCurrentFrame(), arrow->getAnimationInfo("idle0")->startIndex);
      EXPECT_LE(arrow->getCurrentFrame(), arrow->getAnimationInfo("idle0")->endIndex);
    }
  }
  EXPECT_EQ(scene->getBox(1)->getLocalZOrder(), 4);
  EXPECT_EQ(scene->getBox(2)->getLocalZOrder(), 4);
  EXPECT_EQ(scene->step, int(Step::Finished));
}

// The room as the scene file lays it out: a touch at an item's middle takes that item and
// no other, and no item starts where it would be packed at once.
TEST_F(PackingTest, EveryItemCanBeTakenAtItsMiddleAndNoneStartsInTheSuitcase) {
  playTo(kToPacking);
  const Rect suitcase = scene->getBox(0)->getBoundingBox();
  for (int i = 0; i < Packing::kItemCount; ++i) {
    SCOPED_TRACE(i);
    Node* thing = scene->getItem(i);
    EXPECT_EQ(thing->getOpacity(), 255) << "shown once the suitcase is in";
    EXPECT_FALSE(thing->getBoundingBox().intersectsRect(suitcase));
    EXPECT_TRUE(Rect(0, 0, 640, 860).containsPoint(item(i))) << "below the buttons";
    touchDown(item(i));
    for (int j = 0; j < Packing::kItemCount; ++j) EXPECT_EQ(scene->isPicked(j), j == i) << j;
    touchUp(item(i));
    host->advance(0.6);
  }
  EXPECT_EQ(scene->itemCount, 0);
}

TEST_F(PackingTest, ADroppedItemGoesHomeAndAPackedOneCannotBeTakenAgain) {
  playTo(kToPacking + 1);  // item 0 is packed: the arrow is on item 1
  host->advance(0.9);
  ASSERT_EQ(scene->subStep, 1);
  Timeline* arrow = scene->getPanelTimeline(Packing::Arrow);
  const Vec2 home5 = scene->getItem(5)->getPosition();
  touchDown(item(5));
  EXPECT_TRUE(scene->isPicked(5));
  EXPECT_EQ(scene->itemIndex, 5);
  EXPECT_EQ(scene->getItem(5)->getLocalZOrder(), 6);
  host->advance(1.1);
  EXPECT_FALSE(arrow->isPlaying()) << "the hint ends its bob and stops while an item is held";
  touchMove({320, 500});
  EXPECT_EQ(scene->getItem(5)->getPosition(), Vec2(320, 500));
  touchUp({320, 500});
  EXPECT_FALSE(scene->isPicked(5));
  EXPECT_FALSE(scene->isPacked(5));
  host->advance(0.6);
  EXPECT_EQ(scene->getItem(5)->getPosition(), home5);
  EXPECT_EQ(scene->subStep, 1);
  EXPECT_TRUE(arrow->isPlaying()) << "back on the first unpacked item";

  // Item 0 lies in the suitcase: a touch there takes nothing and moves nothing.
  touchDown(item(0));
  EXPECT_FALSE(scene->isPicked(0));
  touchMove({320, 500});
  touchUp({320, 500});
  EXPECT_EQ(scene->getItem(0)->getPosition(), Packing::kInTheBox);
  EXPECT_EQ(scene->itemCount, 1);
  EXPECT_EQ(wrongTaps(), 0u);
}

TEST_F(PackingTest, TheVisitsComeWithTheThirdAndTheSeventhItemWhicheverTheyAre) {
  playTo(kToPacking);
  const Vec2 out{1040, home(Packing::kGroom).y};
  ASSERT_EQ(at(Packing::kGroom), out);
  ASSERT_EQ(at(Packing::kBride).x, 1040);
  struct Case {
    int item;
    int comesIn;  // -1: nobody
  };
  const Case order[] = {{8, -1}, {2, -1}, {5, Packing::kBride}, {0, -1},
                        {9, -1}, {1, -1}, {7, Packing::kGroom}, {3, -1}};
  for (const Case& c : order) {
    SCOPED_TRACE(c.item);
    pack(c.item);
    host->advance(0.6);
    for (int k : {Packing::kGroom, Packing::kBride}) {
      if (k == c.comesIn) {
        EXPECT_EQ(at(k), home(Packing::kGroom)) << "where the groom stood";
        Timeline* rig = scene->getCharacter(k).timeline;
        EXPECT_GE(rig->getCurrentFrame(), rig->getAnimationInfo("talking")->startIndex);
      } else {
        EXPECT_EQ(at(k).x, 1040) << k << " stays out";
      }
    }
    if (c.comesIn >= 0) {
      host->advance(2.8);  // gone again at 3.3 s
      EXPECT_EQ(at(c.comesIn), out);
    }
  }
}

TEST_F(PackingTest, TheMapsButtonNineStartsThePackingAndThePanelsReplayStartsItAfresh) {
  playTo(rows().size());
  for (int n = 0; n < 30 * 5 && levelPanel() == nullptr; ++n) host->step();
  ASSERT_NE(levelPanel(), nullptr);
  host->advance(2);  // the panel has come in
  Node* replay = levelPanel()->getPanel()->getChildByPath("bg/refresh");
  ASSERT_NE(replay, nullptr);
  tap(centreOf(replay));
  ASSERT_TRUE(advanceUntilScene("GamePlayScenePacking"));
  auto* again = screen<Packing>();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, scene);
  EXPECT_EQ(again->step, 0);
  EXPECT_FALSE(again->isPacked(0));
  EXPECT_EQ(host->trace().count("scene"), 2u);

  application.reset();
  host.reset();
  launch("GamePlaySceneSelection");
  auto* map = screen<GamePlaySceneSelection>();
  ASSERT_NE(map, nullptr);
  host->advance(2.1);  // the map's buttons answer after their first two seconds
  tap(centreOf(map->getMap()->getChildByPath("bg/btn8")));
  EXPECT_TRUE(advanceUntilScene("GamePlayScenePacking", 3));
}

// Home and next both leave the ring behind: it stops at once and the call's chain, with its
// later rings, voice and walk-outs, never plays in the next scene.
TEST_F(PackingTest, HomeOrNextStopsTheRingingCallAndItNeverRingsAgain) {
  struct Case {
    const char* name;
    bool home;
    const char* nextScene;
  };
  const Case cases[] = {
      {"home", true, "GamePlaySceneSelection"},
      {"next", false, "GamePlaySceneHotel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    playTo(5);
    dial(5);
    host->advance(0.5);
    ASSERT_EQ(host->audio().loopingEffects().size(), 1u) << "the phone rings";
    const double left = now();
    tap(centreOf(c.home ? scene->getHomeButton() : scene->getNextButton()));
    EXPECT_TRUE(host->audio().loopingEffects().empty());
    ASSERT_TRUE(advanceUntilScene(c.nextScene));
    host->advance(20);
    EXPECT_LT(host->trace().timeOf("effect", "proposal/call-going.mp3", left), 0);
    EXPECT_LT(host->trace().timeOf("effect", "packing/p0.mp3", left), 0);
    // The hotel's own intro slides its characters in with the same whoosh.
    if (c.home) {
      EXPECT_LT(host->trace().timeOf("effect", "whooshOut.mp3", left), 0);
    }
  }
}

}  // namespace
}  // namespace gv::test
