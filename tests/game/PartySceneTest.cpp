// The party scene on the headless host, touched at its nodes' places: the guests' sides,
// its state table in the order of play (0, 1, 3, 4, 2), each step opening input at its
// time, and the arrows that show what is due; the hall's animations ending before the
// rules that follow them; only the due decoration reacts, a drop sends it home and a
// landing lets go of it; enter2 and the sparkles follow the decorations; the cake ignores
// taps while it is eaten; the free play's band; the capture button hidden until the
// music; and the cake's sawing loop that stops when the player leaves by home or next.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "StepTableFixture.h"
#include "gv/node/Sprite.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/service/RecordingAudioBackend.h"
#include "gv/timeline/Timeline.h"
#include "scenes/GamePlaySceneParty.h"

namespace gv::test {
namespace {

using Party = GamePlaySceneParty;
using Step = Party::Step;

class PartyTest : public StepTableFixture<Party> {
 protected:
  void SetUp() override {
    launch("GamePlaySceneParty");
    scene = screen<Party>();
    ASSERT_NE(scene, nullptr);
  }

  Vec2 decoration(int i) const { return centreOf(scene->getDecoration(i)); }
  Vec2 place(int i) const { return centreOf(scene->getPlace(i)); }
  // Picks decoration i up and moves it toward its place until it lands (or `moves` run
  // out); the finger stays down. Returns the moves made.
  int carry(int i, int moves = 20) {
    const Vec2 from = decoration(i);
    const Vec2 to = place(i);
    touchDown(from);
    int made = 0;
    while (made < moves && scene->touchGate) {
      ++made;
      touchMove(from + (to - from) * (float(made) / float(moves)));
    }
    return made;
  }
  void lift() { host->touchUp({320, 600}); }  // reaches the scene with the next frame
  bool inAnimation(Timeline* timeline, const char* name) const {
    const AnimationInfo* info = timeline->getAnimationInfo(name);
    const int frame = timeline->getCurrentFrame();
    return info != nullptr && frame >= info->startIndex && frame <= info->endIndex;
  }
  Timeline* items() const { return scene->getPanelTimeline(Party::Items); }
  // The timeline shows `name`: still in it one loop later when it loops, stopped at its
  // end when it plays once. Lets a loop's length of time pass.
  void expectPlays(Timeline* timeline, const char* name, bool looped) {
    const AnimationInfo* info = timeline->getAnimationInfo(name);
    ASSERT_NE(info, nullptr) << name;
    EXPECT_EQ(timeline->getStartFrame(), info->startIndex) << name;
    EXPECT_EQ(timeline->getEndFrame(), info->endIndex) << name;
    host->step(info->endIndex - info->startIndex + 2);
    EXPECT_EQ(timeline->isPlaying(), looped) << name;
    EXPECT_TRUE(inAnimation(timeline, name)) << name;
  }

  std::vector<Row> rows() override {
    std::vector<Row> all = {{"the intro: the groom's chain, 6.4 s", nullptr, w(6.4), 0}};
    const double afterDecoration[Party::kDecorations] = {
        w(0.3334), w(0.3334 + 1.3334), w(0.3334), w(0.3334),
        // The tray's exit, then the friends' chain up to the knife's shake.
        w(0.8 + 15.12)};
    const char* decorationNames[Party::kDecorations] = {
        "the cake: 0.3334 s", "the music player: enter2, 1.6668 s", "the balloons: 0.3334 s",
        "the garland: 0.3334 s", "the flowers: the friends, 15.92 s"};
    for (int i = 0; i < Party::kDecorations; ++i) {
      all.push_back({decorationNames[i],
                     [this, i] {
                       carry(i);
                       lift();
                     },
                     afterDecoration[i], i < 4 ? int(Step::Decorating) : int(Step::Cutting)});
    }
    all.push_back(
        {"the knife: 5.3 s", [this] { tapNode(scene->getKnife()); }, w(5.3), int(Step::Eating)});
    for (int bite = 1; bite <= Party::kBites; ++bite) {
      all.push_back({bite < 4 ? "a bite: 1.6 s" : "the last bite: the friends leave, 2.1 s",
                     [this] { tap(place(Party::Cake)); }, bite < 4 ? w(1.6) : w(1.6 + 0.5),
                     bite < 4 ? int(Step::Eating) : int(Step::Music)});
    }
    all.push_back({"the music: 4.0 s", [this] { tap(place(Party::MusicPlayer)); }, w(4.0),
                   int(Step::FreePlay)});
    all.push_back({"free play: a place is taken, input stays open",
                   [this] { touchDown(place(Party::Balloons)); }, 0, int(Step::FreePlay)});
    return all;
  }
};

// The hall's files as the rules read them: each animation ends before the rule that
// follows it reads homes or reopens input, and a decoration on the tray never already
// touches its place.
TEST_F(PartyTest, TheHallsAnimationsEndBeforeTheRulesThatFollowThem) {
  struct Limit {
    Timeline* timeline;
    const char* animation;
    double seconds;  // until the rule that follows it
  };
  Timeline* hall = scene->getSceneTimeline();
  const Limit limits[] = {
      {hall, "enter", 1.4},      {hall, "enter2", 1.3334},
      {hall, "knifeEnter", 0.8}, {hall, "knifeWork", 5.3},
      {hall, "eat1", 1.6},       {hall, "eat2", 1.6},
      {hall, "eat3", 1.6},       {hall, "eat4", 1.6},
      {items(), "drag", 2.0},    {scene->getPanelTimeline(Party::FirstPopup), "enter", 4.66},
  };
  for (const Limit& limit : limits) {
    SCOPED_TRACE(limit.animation);
    const AnimationInfo* info = limit.timeline->getAnimationInfo(limit.animation);
    ASSERT_NE(info, nullptr);
    EXPECT_LE(info->endIndex - info->startIndex, int(limit.seconds * 30));
  }
  playTo(1);
  host->advance(2);  // enter2 as well, played here to show the whole tray
  hall->play("enter2", false);
  host->advance(1.4);
  for (int i = 0; i < Party::kDecorations; ++i) {
    SCOPED_TRACE(i);
    const Rect onTray = scene->getDecoration(i)->getBoundingBox();
    EXPECT_GT(onTray.minX(), 0);
    EXPECT_FALSE(onTray.intersectsRect(scene->getPlace(i)->getBoundingBox()));
  }
}

// The groom and the second girl wait off the right edge, the bride and the third girl off
// the left, each at the height the hall gives it, until its own chain brings it home; the
// curtains and the lights move from the first frame on.
TEST_F(PartyTest, TheGuestsWaitOffstageOnTheirOwnSidesUntilTheirChainsBringThemIn) {
  struct Case {
    const char* name;
    Party::Guest guest;
    float offstageX;
    size_t homeAfterRows;  // home once these rows are played
  };
  const Case cases[] = {
      {"the groom", Party::Boy, 1040, 1},
      {"the bride", Party::Bride, -400, 1},
      {"the second girl", Party::Girl2, 1040, 6},
      {"the third girl", Party::Girl3, -400, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto& guest = scene->getCharacter(c.guest);
    ASSERT_NE(guest.node, nullptr);
    EXPECT_EQ(guest.node->getPosition(), Vec2(c.offstageX, guest.home.y));
  }
  for (size_t rowsPlayed : {size_t(1), size_t(6)}) {
    playTo(rowsPlayed);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(rowsPlayed) + " rows");
      const auto& guest = scene->getCharacter(c.guest);
      EXPECT_EQ(guest.node->getPosition(),
                rowsPlayed >= c.homeAfterRows ? guest.home : Vec2(c.offstageX, guest.home.y));
    }
  }
  expectPlays(scene->getPanelTimeline(Party::Curtains), "idle", true);
  expectPlays(scene->getPanelTimeline(Party::Lights), "idle", true);
}

// The arrows point at the cake from the cut on, bob once over it with each bite and loop
// again while the next bite is due; then they point at the music player until it is tapped.
TEST_F(PartyTest, TheArrowsShowWhatIsDueAndLoopUntilItIsTapped) {
  Timeline* arrows = scene->getPanelTimeline(Party::Arrows);
  struct Case {
    const char* name;
    size_t rowsPlayed;
    const char* hint;   // looping while the row's task waits
    const char* onTap;  // played once as the next task is tapped
  };
  const Case cases[] = {
      {"the knife is used: the first bite", 7, "idle0", "idle0"},
      {"one bite: the second", 8, "idle0", "idle0"},
      {"two bites: the third", 9, "idle1", "idle1"},
      {"three bites: the last", 10, "idle1", "idle1"},
      {"the friends have left: the music", 11, "idle2", "idle2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    playTo(c.rowsPlayed);
    expectPlays(arrows, c.hint, true);
    if (c.rowsPlayed < 11) {
      tap(place(Party::Cake));
    } else {
      tap(place(Party::MusicPlayer));
    }
    ASSERT_FALSE(scene->touchGate);
    expectPlays(arrows, c.onTap, false);
    for (int n = 0; n < 30 * 10 && !scene->touchGate; ++n) host->step();
    played += 1;  // the tap was the next row's
  }
}

TEST_F(PartyTest, EveryStepOpensItsInputAtItsTimeInTheOrderOfPlay) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    playRowToItsFrame(row);
  }
  EXPECT_EQ(scene->subStep, Party::Balloons) << "the held place";
  EXPECT_TRUE(scene->isPlaceHeld(Party::Balloons));
  EXPECT_EQ(host->trace().count("effect", "party/cake-eating.mp3"), 4u);
  EXPECT_EQ(host->trace().count("effect", "wrong_tap1.mp3"), 0u) << "no wrong taps in this scene";
}

TEST_F(PartyTest, OnlyTheDueDecorationReactsAndADropSendsItHomeShakingWithOut) {
  playTo(2);  // the cake is up; the music player is due
  ASSERT_EQ(scene->subStep, 1);
  const size_t selections = host->trace().count("effect", "selection.mp3");
  touchDown(decoration(3));
  touchMove({300, 500});
  EXPECT_FALSE(scene->isPicked(3));
  EXPECT_EQ(host->trace().count("effect", "selection.mp3"), selections);
  touchUp({300, 500});

  const Vec2 home = scene->getDecoration(1)->getPosition();
  touchDown(decoration(1));
  EXPECT_TRUE(scene->isPicked(1));
  EXPECT_EQ(scene->getDecoration(1)->getLocalZOrder(), 6);
  EXPECT_EQ(scene->getDecoration(1)->getScaleX(), 1) << "raised, not enlarged";
  EXPECT_TRUE(scene->touchGate) << "input stays open while it is held";
  EXPECT_TRUE(inAnimation(items(), "in1"));
  touchMove({300, 600});
  EXPECT_EQ(scene->getDecoration(1)->getPosition(), Vec2(300, 600));
  touchUp({300, 600});
  EXPECT_FALSE(scene->isPicked(1));
  EXPECT_TRUE(inAnimation(items(), "out1"));
  host->advance(0.5);
  const Vec2 back = scene->getDecoration(1)->getPosition();
  EXPECT_NEAR(back.x, home.x, 0.5);
  EXPECT_NEAR(back.y, home.y, 10.5) << "home, shaking again";
  EXPECT_GT(scene->getDecoration(1)->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(scene->subStep, 1) << "no counter changes";
  EXPECT_EQ(scene->step, 0);

  // The balloons' home is read once enter2 has brought them onto the tray.
  playTo(3);
  touchDown(decoration(2));
  touchMove({300, 600});
  touchUp({300, 600});
  host->advance(0.5);
  EXPECT_NEAR(scene->getDecoration(2)->getPositionX(), 60, 0.5);
  EXPECT_NEAR(scene->getDecoration(2)->getPositionY(), 390, 10.5);
}

TEST_F(PartyTest, EachDecorationLandsWithItsCheerAndOnlyTheLastThreeStartASparkle) {
  playTo(1);
  for (int i = 0; i < Party::kDecorations; ++i) {
    SCOPED_TRACE(Party::kPlaces[i].what);
    const size_t cheers = host->trace().count("effect", "party/r0.mp3") +
                          host->trace().count("effect", "party/r1.mp3");
    carry(i);
    lift();
    EXPECT_FALSE(scene->touchGate);
    EXPECT_FALSE(scene->isPicked(i)) << "let go as it lands";
    EXPECT_EQ(host->trace().count("effect", "party/r0.mp3") +
                  host->trace().count("effect", "party/r1.mp3"),
              cheers + 1);
    EXPECT_TRUE(inAnimation(items(), ("placed" + std::to_string(i)).c_str()));
    for (int s = Party::MusicPlayer; s < Party::kDecorations; ++s) {
      EXPECT_EQ(scene->getPlaceSparkle(s)->isActive(), s >= Party::Balloons && s <= i) << s;
    }
    host->advance(0.25);
    EXPECT_EQ(scene->getDecoration(i)->getOpacity(), 0) << "faded where it landed";
    if (i < 2) {
      host->advance(1.5);
      // Only the music player's landing plays enter2, which brings the rest of the tray in.
      EXPECT_EQ(scene->getDecoration(2)->getPositionX(), i == 1 ? 60 : -60);
    }
    playTo(2 + size_t(i));
  }
  EXPECT_FALSE(scene->getPlaceSparkle(Party::MusicPlayer)->isActive());
}

TEST_F(PartyTest, AFingerKeptDownPastALandingLeavesTheDecorationWhereItLanded) {
  playTo(1);
  carry(0);
  const Vec2 landed = scene->getDecoration(0)->getPosition();
  while (!scene->touchGate) host->step();
  touchMove({300, 600});
  touchUp({300, 600});
  host->advance(0.6);
  EXPECT_EQ(scene->getDecoration(0)->getPosition(), landed);
  EXPECT_EQ(scene->getDecoration(0)->getOpacity(), 0);
  EXPECT_TRUE(inAnimation(items(), "placed0")) << "no out0 after it landed";
  EXPECT_EQ(scene->subStep, 1);
}

TEST_F(PartyTest, TheCakeIgnoresTapsWhileABiteIsEatenAndTheMusicSparkleWaitsForTheMusic) {
  playTo(7);  // the knife: the cake is due
  tap(place(Party::Cake));
  host->advance(0.5);
  tap(place(Party::Cake));
  host->advance(0.5);
  tap(place(Party::Cake));
  EXPECT_EQ(host->trace().count("effect", "party/cake-eating.mp3"), 1u) << "the later taps fell in";
  EXPECT_EQ(scene->subStep, 0);
  host->advance(0.6);
  EXPECT_EQ(scene->subStep, 1);
  ASSERT_TRUE(scene->touchGate);
  played = 8;
  playTo(11);  // the other bites: the friends leave
  const auto& bride = scene->getCharacter(Party::Bride);
  host->advance(0.1);
  EXPECT_EQ(bride.node->getPosition(), Vec2(bride.home.x - 30, bride.home.y));
  EXPECT_EQ(scene->getCharacter(Party::Girl2).node->getPositionX(), 1040);
  EXPECT_EQ(scene->getCharacter(Party::Girl3).node->getPositionX(), -400);
  EXPECT_FALSE(scene->getPlaceSparkle(Party::MusicPlayer)->isActive());
  // The music player's speaker counts as the player.
  tapNode(scene->getMusicSpeaker());
  EXPECT_EQ(scene->currentStep<Step>(), Step::FreePlay);
  host->step(119);  // 4.0 s after the tap, less a frame
  EXPECT_FALSE(scene->getPlaceSparkle(Party::MusicPlayer)->isActive());
  EXPECT_FALSE(scene->touchGate);
  host->step(1);
  EXPECT_TRUE(scene->getPlaceSparkle(Party::MusicPlayer)->isActive());
  EXPECT_TRUE(scene->touchGate);
  for (int k : {Party::Boy, Party::Bride}) {
    EXPECT_TRUE(inAnimation(scene->getCharacter(k).timeline.get(), "dancing")) << k;
  }
}

TEST_F(PartyTest, InTheFreePlayAPlaceSlidesOnlyInsideTheBandAndKeepsItsHeight) {
  playTo(12);
  const Vec2 home = scene->getPlaceHome(Party::Garland);
  touchDown(place(Party::Garland));
  ASSERT_TRUE(scene->isPlaceHeld(Party::Garland));
  struct Case {
    const char* name;
    Vec2 finger;
    float x;  // where the garland then is
  };
  const Case cases[] = {
      {"left, lower", {200, 300}, 200},
      {"right, higher", {1200, 900}, 1200},
      {"past the band's right edge", {1300, 500}, 1200},
      {"on the edge", {1280, 500}, 1200},
      {"back inside", {640, 100}, 640},
      {"past the left edge", {-20, 500}, 640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    touchMove(c.finger);
    EXPECT_EQ(scene->getPlace(Party::Garland)->getPosition(), Vec2(c.x, home.y));
  }
  const float scale = scene->getPlace(Party::Garland)->getScaleX();
  host->trace().clear();
  touchUp({-20, 500});
  EXPECT_FALSE(scene->isPlaceHeld(Party::Garland));
  EXPECT_EQ(host->trace().count("effect-stop-all"), 0u) << "letting go silences nothing";
  host->advance(1);
  EXPECT_EQ(scene->getPlace(Party::Garland)->getPosition(), Vec2(640, home.y)) << "left there";
  EXPECT_EQ(scene->getPlace(Party::Garland)->getScaleX(), scale) << "at the size it was slid at";
  touchDown(place(Party::Flowers));
  EXPECT_EQ(scene->subStep, Party::Flowers);
  touchMove({100, 100});
  touchUp({100, 100});
  EXPECT_EQ(scene->getPlace(Party::Flowers)->getPositionX(), 100);
  EXPECT_EQ(scene->getPlace(Party::Garland)->getPositionX(), 640) << "only the held one moves";
}

TEST_F(PartyTest, TheCaptureButtonWaitsForTheMusicAndAPhotoBringsTheCoverBack) {
  playTo(11);  // the music is due
  const Vec2 capture = centreOf(scene->getCaptureButton());
  tap(capture);
  EXPECT_EQ(host->trace().count("effect", "camera.mp3"), 0u) << "scale 0: nothing to hit";
  playTo(12);
  EXPECT_EQ(scene->getCaptureButton()->getScaleX(), 1);
  tap(capture);
  EXPECT_FALSE(scene->getPhotoCover()->isVisible());
  EXPECT_FALSE(scene->getHomeButton()->isVisible());
  for (int i = 0; i < 10 && host->trace().count("capture") == 0; ++i) host->step();
  ASSERT_EQ(host->trace().count("capture", "GalleryImageName.png"), 1u);
  EXPECT_EQ(host->trace().count("java-out", "savePhoto"), 1u);
  EXPECT_TRUE(scene->getPhotoCover()->isVisible());
  EXPECT_TRUE(scene->getHomeButton()->isVisible());
  host->advance(1.5);
  EXPECT_TRUE(scene->isCaptureReady());
  EXPECT_TRUE(scene->touchGate);
}

// A photo gives back only the input it took: one taken just after the music starts leaves
// the reopening to the music's 4 s chain, so nothing slides before the dance.
TEST_F(PartyTest, APhotoWhileTheMusicStartsLeavesInputToTheMusicsChain) {
  playTo(11);  // the music is due
  const double music = now();
  rows()[11].act();  // the music player's tap: input closed until the dance
  ASSERT_FALSE(scene->touchGate);
  tap(centreOf(scene->getCaptureButton()));
  ASSERT_EQ(host->trace().count("effect", "camera.mp3"), 1u);
  host->advance(2);  // the preview has gone
  EXPECT_TRUE(scene->isCaptureReady());
  EXPECT_FALSE(scene->touchGate) << "the photo reopened input in the middle of the chain";
  while (!scene->touchGate && now() < music + 5) host->step();
  EXPECT_NEAR(now() - music, w(4.0), 0.04) << "the music's chain opens it, on time";
}

// Home and next both stop the cake's sawing at once, and nothing of the party plays on in
// the scene that follows.
TEST_F(PartyTest, TheCakesSawingStopsAtOnceWhenThePlayerLeaves) {
  struct Case {
    const char* name;
    bool home;
    const char* nextScene;
  };
  const Case cases[] = {
      {"home", true, "GamePlaySceneSelection"},
      {"next", false, "GamePlayScenePacking"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (host) {
      application.reset();
      host.reset();
      played = 0;
      SetUp();
    }
    playTo(6);
    tapNode(scene->getKnife());
    host->advance(1.2);
    ASSERT_EQ(host->trace().count("effect", "party/cake-cut.mp3"), 1u);
    ASSERT_EQ(host->audio().loopingEffects().size(), 1u) << "the knife saws";
    tapNode(c.home ? scene->getHomeButton() : scene->getNextButton());
    const double leftAt = now();
    EXPECT_TRUE(host->audio().loopingEffects().empty()) << "the loop stops at once";
    ASSERT_TRUE(advanceUntilScene(c.nextScene));
    host->advance(10);
    for (const TraceEvent& e : host->trace().find("effect")) {
      if (e.time > leftAt) {
        EXPECT_NE(e.name.rfind("party/", 0), 0u) << e.name << " played on";
      }
    }
  }
}

}  // namespace
}  // namespace gv::test
