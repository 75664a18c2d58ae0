// The proposal scene played on the headless host with taps at its nodes' places: every
// step's input opening and sounds at their times, wrong taps, the phone, the ringing call,
// the eyes, and the end with the story page and the level panel.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "gv/node/Sprite.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/service/RecordingAudioBackend.h"
#include "gv/timeline/Timeline.h"
#include "scenes/GamePlaySceneProposal.h"
#include "scenes/LevelUp.h"

namespace gv::test {
namespace {

// One expected entry of the sound trace. Times count from the frame that took a step's last input,
// so a row of `rows()` doesn't depend on when the step is reached.
struct Sound {
  const char* name;  // an effect, or "stop-all"
  double after;      // seconds after the step's input
};

// `rows()` is the one script behind these tests: the timing test checks every field of it, while
// `playTo` uses its actions and step numbers to bring the scene to a given step. A changed delay
// or a new step belongs there.
class ProposalTest : public GameFixture {
 protected:
  // The home-or-next test also calls this by hand to start a second visit; it renews `scene`,
  // which would otherwise still point into the first one.
  void SetUp() override {
    launch("GamePlaySceneProposal");  // the intro starts on this first frame
    scene = screen<GamePlaySceneProposal>();
    ASSERT_NE(scene, nullptr);
  }

  Vec2 anywhere() const { return centreOf(scene->getSceneRoot()); }
  // Popup 5 holds the phone for the first call and popup 7 the one for the second. Like the other
  // helpers here, it reads the node's place at the moment of the call, so a node that has moved
  // since is still hit.
  Vec2 phone(int popup) const { return centreOf(scene->getPopup(popup)->getChildByName("phone")); }
  Vec2 choice() const { return centreOf(scene->getPopup(6)->getChildByName("panel")); }
  Vec2 button(int i) const { return centreOf(scene->getButton(i)); }

  // Three frames pass between taps but none after the fifth, so the caller can read `now()`
  // straight afterwards as the time of the tap that starts the call.
  void dialFive(int popup) {
    for (int i = 0; i < 5; ++i) {
      if (i > 0) host->step(3);
      tap(phone(popup));
    }
  }

  // Each step of the scene: what the player does, when input opens again afterwards and
  // the sounds it brings, in seconds after the frame that took the input: the scene's own
  // delays, each wait ending on the first whole frame that reaches it (w).
  struct Row {
    const char* name;
    // Null for the intro, which runs without input; callers must test it before calling.
    std::function<void()> act;
    double opensAfter;
    // The value of `scene->step` once input is open again. The intro leaves it at 0, and each
    // later row raises it by one.
    int stepAfter;
    std::vector<Sound> sounds;
  };
  // Rounds a wait up to whole frames at 30 per second. w(1.25) is ceil(37.47) / 30 = 38 frames, or
  // 1.2667 s. The 0.03 of a frame taken off keeps a product that lands a hair above a whole number
  // from costing an extra frame: w(0.5) stays at 15. Waits that follow each other are rounded one
  // by one and then added, since each starts on a frame: w(0.5) + w(1.25) + w(0.5) is 15 + 38 + 15
  // = 68 frames.
  static double w(double seconds) { return std::ceil(seconds * 30 - 0.03) / 30; }
  std::vector<Row> rows() {
    // The ringing call starts on the frame of the tap that finishes the number.
    const double stop1 = w(1.333), ring2 = stop1 + w(0.5), stop2 = ring2 + w(1.333);
    // In numbers: the rings start at 0, 1.8333 and 3.6667 s and stop at 1.3333, 3.1667 and 5 s.
    // The pick-up comes at 5.2333 s, and the first words of the call at 5.7333 s.
    const double ring3 = stop2 + w(0.5), stop3 = ring3 + w(1.333), pickUp = stop3 + w(0.233);
    const double answer = pickUp + w(0.5);
    const std::vector<Sound> ringing = {{"proposal/call-going.mp3", 0},
                                        {"stop-all", stop1},
                                        {"proposal/call-going.mp3", ring2},
                                        {"stop-all", stop2},
                                        {"proposal/call-going.mp3", ring3},
                                        {"stop-all", stop3},
                                        {"jump_0.mp3", pickUp}};
    // Puts the shared ringing in front of a call's own sounds, whose times are also counted from
    // the fifth tap.
    auto withRinging = [&](std::vector<Sound> rest) {
      std::vector<Sound> all = ringing;
      all.insert(all.end(), rest.begin(), rest.end());
      return all;
    };
    // The lag of 25 frames between a pop-up's "jump_0.mp3" and the voice that speaks for it.
    const double voice = w(0.8333);
    return {
        // The first scene enters at t = 0 without a fade: its intro starts there.
        {"the intro: 5.5 s",
         nullptr,
         w(1) + w(0.5) + w(3.5) + w(0.5),
         0,
         {{"whooshOut.mp3", 0}, {"whooshOut.mp3", w(1)}, {"proposal/s-start.mp3", w(1) + w(0.5)}}},
        {"a tap anywhere starts 14.8 s of pop-ups",
         [this] { tap(anywhere()); },
         w(3) + w(3) + w(4) + w(4) + w(0.8),
         1,
         {{"selection.mp3", 0},
          {"jump_0.mp3", 0},
          {"proposal/s-hello-emma.mp3", voice},
          {"jump_0.mp3", w(3)},
          {"proposal/s-hello-john.mp3", w(3) + voice},
          {"jump_0.mp3", w(6)},
          {"proposal/s-boy-popup.mp3", w(6) + voice},
          {"jump_0.mp3", w(10)},
          {"proposal/s-girl-answer-popup.mp3", w(10) + voice},
          {"whoosh.mp3", w(14)}}},
        {"five taps on the phone: the call and 13 s", [this] { dialFive(5); }, w(13), 2,
         withRinging({{"proposal/s-girl-popup-to-dad.mp3", answer},
                      {"proposal/s-father-popup.mp3", answer + w(5)},
                      {"proposal/move_sound.mp3", w(13)},
                      {"s-click-on-book-button.mp3", w(13) + w(0.3)}})},
        {"button 1 brings the restaurants: 2.25 s",
         [this] { tap(button(1)); },
         w(0.5) + w(1.25) + w(0.5),
         3,
         {{"selection.mp3", 0},
          {"whoosh.mp3", w(0.5)},
          {"proposal/s-when-restaurant-rejected.mp3", w(0.5) + w(1.25)}}},
        {"the first restaurant turns them down: 1.75 s",
         [this] { tap(choice()); },
         w(1.25) + w(0.5),
         4,
         {{"selection.mp3", 0}, {"proposal/s-when-restaurant-rejected.mp3", w(1.25)}}},
        {"the second restaurant says yes: 5.7 s",
         [this] { tap(choice()); },
         w(5.7),
         5,
         {{"selection.mp3", 0},
          {"proposal/girl-expression.mp3", voice},
          {"jump_0.mp3", voice + w(0.3)},
          {"proposal/popupsNew2.mp3", voice + w(0.3) + w(0.6333)}}},
        {"button 0 brings the second phone: 1.2 s",
         [this] { tap(button(0)); },
         w(0.5) + w(0.7),
         6,
         {{"selection.mp3", 0}}},
        // The call and 11 s, then the story page (75 frames of "enter": 2.4 s) and the
        // panel, whose cheer comes on the frame it is built.
        {"five taps call the restaurant; the story page and the panel follow",
         [this] { dialFive(7); }, w(11) + w(2.4), 7,
         withRinging(
             {{"proposal/popupsNew1.mp3", answer}, {"congratulation2.mp3", w(11) + w(2.4)}})},
    };
  }

  // Checks that each listed sound came at its time; sounds missing from the list go unnoticed,
  // such as the phone's key clicks.
  void expectSounds(double from, const std::vector<Sound>& sounds) {
    for (const Sound& s : sounds) {
      const bool stop = std::string(s.name) == "stop-all";
      // The search starts 0.02 s early, less than a frame of 0.0333 s: it allows for rounding in
      // the sums yet skips the same sound one frame before. The tolerance of 0.005 s below then
      // accepts the expected frame alone.
      const double at = host->trace().timeOf(stop ? "effect-stop-all" : "effect",
                                             stop ? "" : s.name, from + s.after - 0.02);
      EXPECT_NEAR(at, from + s.after, 0.005) << s.name << " " << s.after << " s after the input";
    }
  }

  // Plays the scene until input has opened on `target`.
  void playTo(int target) {
    // `target` must be 0 to 7, the steps the rows reach. A failed assertion in here leaves this
    // helper but not the test that called it.
    std::vector<Row> all = rows();
    for (int i = 0; scene->step < target || !scene->touchGate; ++i) {
      if (all[size_t(i)].act) all[size_t(i)].act();
      // Both waits are capped at 900 frames, 30 s, about twice the longest row, so a gate that
      // stays closed ends in the assertion below instead of a hang. The second wait covers a step
      // number that changes later than the gate.
      for (int n = 0; n < 30 * 30 && !scene->touchGate; ++n) host->step();
      for (int n = 0; n < 30 * 30 && scene->step < all[size_t(i)].stepAfter; ++n) host->step();
      ASSERT_TRUE(scene->touchGate) << all[size_t(i)].name;
    }
  }

  size_t wrongTaps() const { return host->trace().count("effect", "wrong_tap1.mp3"); }

  GamePlaySceneProposal* scene = nullptr;
};

// Walks the whole table in one visit. Each row's action is taken on the frame the row before it
// opened input, so a wrong delay shows up in its own row.
TEST_F(ProposalTest, EveryStepOpensItsInputAtItsTimeWithItsSounds) {
  const std::vector<Row> table = rows();
  std::vector<double> inputAt;
  for (const Row& row : table) {
    SCOPED_TRACE(row.name);
    inputAt.push_back(now());  // the intro's row: the frame the scene entered on
    if (row.act) {
      row.act();
      inputAt.back() = now();  // the last of several taps
    }
    // The sums of `w` are multiples of 1/30 with floating-point error, so they are rounded to the
    // nearest frame, not cut: the intro's 5.5 s gives 165 frames, 164 here and the last one below.
    const int frames = int(std::lround(row.opensAfter * 30));
    host->step(frames - 1);
    EXPECT_FALSE(scene->touchGate) << "still closed one frame before";
    tap(anywhere());  // ignored: input is closed
    EXPECT_EQ(wrongTaps(), 0u);
    host->step(1);
    EXPECT_TRUE(scene->touchGate) << "open after " << row.opensAfter << " s";
    EXPECT_EQ(scene->step, row.stepAfter);
  }
  // Sounds are checked after all rows have played, because some come after input has opened: the
  // book button's click falls 0.3 s into the next row.
  host->advance(1);
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(table[i].name);
    expectSounds(inputAt[i], table[i].sounds);
  }

  LevelUp* panel = levelPanelOf(scene);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getLevel(), 1);
  EXPECT_EQ(scene->getHomeButton()->getScaleX(), 0);

  // Taps that reach the scene under the panel fit no rule of step 7.
  tap({100, 300});
  EXPECT_EQ(wrongTaps(), 1u);
  EXPECT_EQ(sceneName(), "GamePlaySceneProposal");
}

TEST_F(ProposalTest, ThePhoneShowsOneDigitBeforeTheFirstTapAndCallsOnTheFifth) {
  playTo(1);
  // Gives the highest numbered digits node that is visible, or 0 when none is.
  auto shownDigits = [this](int popup) {
    int shown = 0;
    Node* phoneNode = scene->getPopup(popup)->getChildByName("phone");
    for (int n = 1; n <= GamePlaySceneProposal::kDigits; ++n) {
      if (phoneNode->getChildByName("digits" + std::to_string(n))->isVisible()) shown = n;
    }
    return shown;
  };
  host->step();
  EXPECT_EQ(scene->subStep, 1);
  EXPECT_EQ(shownDigits(5), 1);
  EXPECT_FLOAT_EQ(scene->getPopup(5)->getChildByName("phone")->getScaleX(), 1) << "the phone is up";
  for (int key = 1; key <= 5; ++key) {
    SCOPED_TRACE(key);
    tap(phone(5));
    EXPECT_EQ(host->trace().count("effect", "proposal/mobile-button.mp3"), size_t(key));
    host->step();
    if (key < 5) {
      EXPECT_EQ(scene->subStep, key + 1);
      EXPECT_EQ(shownDigits(5), key + 1);
      EXPECT_TRUE(scene->touchGate);
    }
  }
  // The step number stays at 1 during the call and moves on when the call is over; the closed gate
  // and the reset `subStep` are what tell that it has begun.
  EXPECT_FALSE(scene->touchGate) << "the fifth tap starts the call";
  EXPECT_EQ(scene->subStep, 0);
  EXPECT_EQ(scene->step, 1);
  EXPECT_EQ(shownDigits(5), 0) << "the screen says it is calling";
}

TEST_F(ProposalTest, EachPhoneDialsItsOwnNumber) {
  for (int n = 1; n <= GamePlaySceneProposal::kDigits; ++n) {
    SCOPED_TRACE(n);
    auto digits = [this, n](int popup) {
      // A missing node, or one that isn't a sprite, yields "none". Both phones are checked against
      // that first, since one missing number would otherwise pass as different from the other.
      auto* shown = dynamic_cast<Sprite*>(
          scene->getPopup(popup)->getChildByPath("phone/digits" + std::to_string(n)));
      return shown != nullptr ? shown->getTextureFile() : std::string("none");
    };
    EXPECT_NE(digits(5), "none");
    EXPECT_NE(digits(7), "none");
    EXPECT_NE(digits(5), digits(7)) << "the father's number is not the restaurant's";
  }
}

TEST_F(ProposalTest, TapsThatFitNoRulePlayTheWrongTapSoundAndChangeNothing) {
  struct Case {
    const char* name;
    int step;
    Vec2 tap;
  };
  // The cases share one visit and must stay in ascending order of step, because `playTo` can only
  // move the scene forward.
  const Case cases[] = {
      {"beside the phone while dialling", 1, {560, 500}},
      {"beside button 1", 2, {120, 300}},
      {"outside the restaurants", 3, {40, 200}},
      {"outside the restaurants again", 4, {320, 250}},
      {"beside button 0", 5, {560, 300}},
      {"beside the second phone", 6, {100, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    playTo(c.step);
    const int subStep = scene->subStep;
    // The trace still holds the wrong taps of earlier cases, so the count is compared with its
    // value just before this tap.
    const size_t before = wrongTaps();
    tap(c.tap);
    EXPECT_EQ(wrongTaps(), before + 1);
    host->advance(1);
    EXPECT_EQ(scene->step, c.step);
    EXPECT_EQ(scene->subStep, subStep);
    EXPECT_TRUE(scene->touchGate);
  }
}

TEST_F(ProposalTest, HomeOrNextStopsTheRingingCallAndItNeverRingsAgain) {
  for (const char* button : {"home", "next"}) {
    SCOPED_TRACE(button);
    const bool home = std::string(button) == "home";
    if (!home) {  // a fresh visit
      application.reset();
      host.reset();
      SetUp();
    }
    playTo(1);
    dialFive(5);
    // Half a second falls inside the first ring, which lasts from 0 to 1.3333 s after the fifth
    // tap.
    host->advance(0.5);
    ASSERT_EQ(host->audio().loopingEffects().size(), 1u) << "the phone rings";
    const double left = now();
    tap(centreOf(home ? scene->getHomeButton() : scene->getNextButton()));
    EXPECT_TRUE(host->audio().loopingEffects().empty());
    ASSERT_TRUE(advanceUntilScene(home ? "GamePlaySceneSelection" : "GamePlaySceneInvitation"));
    // Long enough for whatever the call still had pending: left alone, it would ring again at
    // 1.8333 and 3.6667 s and speak at 5.7333 s, and at least 6.5 s have passed by now.
    host->advance(6);
    // A negative time means that no such sound was found from `left` on.
    EXPECT_LT(host->trace().timeOf("effect", "proposal/call-going.mp3", left), 0)
        << "the phone does not ring again";
    EXPECT_LT(host->trace().timeOf("effect", "proposal/s-girl-popup-to-dad.mp3", left), 0);
  }
}

TEST_F(ProposalTest, TheEyesAndTheSparkleFollowTheFingerWhileTaskInputIsClosed) {
  struct Eye {
    Node* node;
    Vec2 home;
    float maxOffset;
  };
  const Eye eyes[] = {
      {scene->getCharacter(0).eyeBalls, scene->getCharacter(0).eyeBallsHome, 6},
      {scene->getCharacter(1).eyeBalls, scene->getCharacter(1).eyeBallsHome, 5},
  };
  host->advance(4);  // both are home; input opens only at 5.5 s
  ASSERT_FALSE(scene->touchGate);
  // Close to the right edge of the 640 wide design area, so that both characters have to look
  // right.
  const Vec2 finger{630, 700};
  touchDown(finger);
  EXPECT_EQ(scene->getTapSparkle()->getPosition(), finger);
  EXPECT_TRUE(scene->getTapSparkle()->isActive());
  for (const Eye& eye : eyes) {
    ASSERT_NE(eye.node, nullptr);
    const Vec2 moved = eye.node->getPosition() - eye.home;
    EXPECT_GT(moved.x, 0) << "towards the finger on the right";
    EXPECT_LE(std::fabs(moved.x), eye.maxOffset);
    EXPECT_LE(std::fabs(moved.y), eye.maxOffset);
  }
  touchUp(finger);
  EXPECT_FALSE(scene->getTapSparkle()->isActive());
  // No frame is stepped after the release, so the eyes must be back at once, without a glide.
  for (const Eye& eye : eyes) EXPECT_EQ(eye.node->getPosition(), eye.home);
  EXPECT_EQ(scene->step, 0);
  EXPECT_EQ(wrongTaps(), 0u);
}

TEST_F(ProposalTest, RandomVoicesKeepTheIntervalDrawnForTheVisit) {
  // No tap is made, so the scene rests at step 0 and the voices run on undisturbed. With the
  // longer interval of 6 s, 20 s still leave room for the three voices needed to compare two gaps.
  host->advance(5.5 + 20);
  const std::vector<TraceEvent> all = host->trace().find("effect");
  std::vector<double> voices;
  for (const TraceEvent& e : all) {
    // `rfind` with position 0 matches at the start of the name only, so this is a prefix test.
    if (e.name.rfind("expressions/e", 0) == 0) voices.push_back(e.time);
  }
  ASSERT_GE(voices.size(), 3u);
  const double interval = voices[1] - voices[0];
  EXPECT_TRUE(std::fabs(interval - 5) < 0.02 || std::fabs(interval - 6) < 0.02) << interval;
  for (size_t i = 2; i < voices.size(); ++i) {
    // The tolerance forgives a voice that slips by one frame, but not a change between 5 and 6 s
    // in the middle of a visit.
    EXPECT_NEAR(voices[i] - voices[i - 1], interval, 0.05);
  }
}

}  // namespace
}  // namespace gv::test
