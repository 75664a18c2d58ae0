// The hotel scene on the headless host, touched at its nodes' places: the state table from
// the intro through the camera to the ten items, the camera area's edges, the shop's silent
// misses, items that touch the cart or fly back to their shelves, the small pair's swap, the
// story page that stays, and the framed picture (mended: a failed picture no longer leaves
// the scene without buttons or input; no next button is made at all).
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "StepTableFixture.h"
#include "base/Animations.h"
#include "base/StoredSettings.h"
#include "bridge/exitMenu.h"
#include "gv/menu/Menu.h"
#include "gv/menu/MenuItemImage.h"
#include "gv/node/Sprite.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/timeline/Timeline.h"
#include "scenes/GamePlaySceneHotel.h"
#include "scenes/LevelUp.h"

namespace gv::test {
namespace {

using Hotel = GamePlaySceneHotel;

constexpr double kIntroSeconds = 9.5;
// The parts add up to 15.4667 s, which is 464 frames at 30 frames a second. The row for the camera
// tap and the failed-picture test both measure against this sum, so a changed wait in the chain
// has to be changed here too.
constexpr double kCameraSeconds = 6.6667 + 0.4 + 4.7 + 0.5 + 0.3 + 2.9;
// The first 0.3 s bring the item to its landing place, 9 frames. The remaining 1 s runs before
// input opens again, so the whole wait is 39 frames.
constexpr double kLandingSeconds = 0.3 + 1;

// Shared ground for the hotel tests. The rows play the scene up to a chosen state through playTo,
// and the helpers find nodes by their present centres, so a test touches things where they are at
// that moment.
class HotelTest : public StepTableFixture<Hotel> {
 protected:
  void SetUp() override {
    launch("GamePlaySceneHotel");
    scene = screen<Hotel>();
    ASSERT_NE(scene, nullptr);
  }

  static Vec2 middle(const Rect& r) { return {r.midX(), r.midY()}; }
  Vec2 item(int i) const { return centreOf(scene->getItem(i)); }
  // Drags item i toward `to` in ten moves, stopping on the move that lands it in the cart;
  // the lift reaches the scene on the next frame.
  void drag(int i, Vec2 to) {
    const Vec2 from = item(i);
    touchDown(from);
    // The loop ends as soon as the scene lets go of the item, because contact with the cart, not
    // the lift, ends the hold. If the touch never picked the item up, no move is sent at all.
    for (int n = 1; n <= 10 && scene->isPicked(i); ++n)
      touchMove(from + (to - from) * (float(n) / 10));
    host->touchUp(to);
  }
  void intoTheCart(int i) { drag(i, middle(Hotel::kCartArea)); }
  // A timeline holds several named clips, so isPlaying alone would not tell which one runs. The
  // start and end frames must also match the named clip. An unknown name gives false, not a crash.
  static bool playing(Timeline* timeline, const std::string& name) {
    const AnimationInfo* info = timeline->getAnimationInfo(name);
    return info != nullptr && timeline->isPlaying() &&
           timeline->getStartFrame() == info->startIndex &&
           timeline->getEndFrame() == info->endIndex;
  }
  // Looks through the scene's direct children and asks for both the name and the story page's
  // z-order, so another node called book9 at a different depth is not taken for the page. Returns
  // null while no page is up.
  Node* storyPage() const {
    for (Node* child : scene->getChildren()) {
      if (child->getName() == "book9" &&
          child->getLocalZOrder() == GameSceneFrame::kStoryPageZOrder)
        return child;
    }
    return nullptr;
  }

  // Row 0 is the intro, row 1 the camera, and row 2 + i puts item i into the cart. So playTo(5)
  // leaves three items in the cart and item 3 wanted next. The lambdas copy i, since they run
  // after the loop that made them has ended.
  std::vector<Row> rows() override {
    std::vector<Row> all = {
        {"the intro: 9.5 s", nullptr, w(kIntroSeconds), 0},
        {"the camera: 15.47 s", [this] { tap(middle(Hotel::kCameraArea)); }, w(kCameraSeconds), 1},
    };
    // The tenth item closes input for good; the test plays it on its own.
    for (int i = 0; i < Hotel::kItemCount - 1; ++i)
      all.push_back(
          {"an item into the cart: 1.3 s", [this, i] { intoTheCart(i); }, w(kLandingSeconds), 1});
    return all;
  }
  void playToTheShop() { playTo(2); }
  // Plays eleven rows: intro, camera and nine items. The tenth item is still on its shelf and
  // input is open.
  void playToTheLastItem() { playTo(rows().size()); }
};

TEST_F(HotelTest, EveryStepOpensItsInputAtItsTimeAndTheLastItemLeavesTheStoryPage) {
  const std::vector<Row> all = rows();
  for (size_t r = 0; r < all.size(); ++r) {
    const Row& row = all[r];
    SCOPED_TRACE(row.name);
    if (row.act) row.act();
    // Turns the row's time into whole frames. With 1.3 s this gives 39: after 38 frames the gate
    // must still be closed, and the 39th must open it. A chain that is one frame early or late
    // fails.
    const int frames = int(std::lround(row.opensAfter * 30));
    host->step(frames - 1);
    EXPECT_FALSE(scene->touchGate) << "still closed one frame before";
    host->step(1);
    EXPECT_TRUE(scene->touchGate) << "open after " << row.opensAfter << " s";
    EXPECT_EQ(scene->step, row.stepAfter);
    // The wanted item stays 0 through the intro and the camera. After that each row moves it on by
    // one: row 2 drops item 0 and leaves 1, row 10 drops item 8 and leaves 9.
    EXPECT_EQ(scene->subStep, r < 2 ? 0 : int(r) - 1) << "the item now wanted";
  }
  // Checked after the whole run, so it also proves that the camera tap and the nine drags hit what
  // they aimed at.
  EXPECT_EQ(wrongTaps(), 0u);

  // The tenth item cannot be a row, because a row ends with the gate open and here it stays
  // closed. The extra 0.1 s below is a margin past the landing.
  intoTheCart(Hotel::kItemCount - 1);
  host->advance(kLandingSeconds + 0.1);
  EXPECT_EQ(scene->subStep, Hotel::kItemCount);
  EXPECT_EQ(scene->step, 1) << "the step never goes past the shopping";
  ASSERT_NE(storyPage(), nullptr);
  host->advance(10);
  EXPECT_NE(storyPage(), nullptr) << "the page stays";
  EXPECT_FALSE(scene->touchGate);
  // The hotel ends on its story page alone: ten seconds later there is still no level panel among
  // the scene's children and no congratulation sound.
  for (Node* child : scene->getChildren()) EXPECT_EQ(dynamic_cast<LevelUp*>(child), nullptr);
  EXPECT_EQ(host->trace().count("effect", "congratulation2.mp3"), 0u);

  // Home still reacts, under the page.
  tapNode(scene->getHomeButton());
  EXPECT_TRUE(advanceUntilScene("GamePlaySceneSelection"));
}

TEST_F(HotelTest, TheBrideComesFirstThenTheGroomThenTheFirstPopUpAndTheCameraWaitsLast) {
  const GameSceneFrame::Character& groom = scene->getCharacter(Hotel::Groom);
  const GameSceneFrame::Character& bride = scene->getCharacter(Hotel::Bride);
  // Compares positions exactly, so it holds only once the walk has ended on the home point, not
  // while the character is still close to it.
  auto home = [](const GameSceneFrame::Character& c) { return c.node->getPosition() == c.home; };
  struct Case {
    const char* name;
    double at;  // seconds after the fade
    std::function<bool()> holds;
  };
  // The times must rise from one entry to the next, because the loop below advances by the
  // difference to the present time and cannot go back.
  const Case moments[] = {
      {"the bride is home and waves, the groom still waits", 0.6,
       [&] {
         return home(bride) && playing(bride.timeline, "wave") &&
                groom.node->getPosition().x == -400;
       }},
      {"the groom is home and waves", 1.6,
       [&] { return home(groom) && playing(groom.timeline, "wave"); }},
      {"the bride idles", 4.1, [&] { return playing(bride.timeline, "idle"); }},
      {"the groom idles as the first pop-up enters", 5.1,
       [&] {
         return playing(groom.timeline, "idle") &&
                playing(scene->getPanelTimeline(Hotel::Popup0), "enter") && !scene->touchGate;
       }},
      {"the camera bobs on its stand, and on", 11.6,
       [&] {
         // At 11.6 s the camera is still bobbing, 2.1 s after the intro's 9.5 s have passed, so
         // the clip does not merely start and stop.
         return playing(scene->getPanelTimeline(Hotel::Camera), "hotel/idle") && scene->touchGate;
       }},
  };
  for (const Case& c : moments) {
    SCOPED_TRACE(c.name);
    host->advance(c.at - now());
    EXPECT_TRUE(c.holds());
  }
  const Trace& trace = host->trace();
  const auto whooshes = trace.find("effect", "whooshOut.mp3");
  ASSERT_EQ(whooshes.size(), 2u) << "one for each of the couple";
  // The tolerance of 0.04 s is a little more than one frame, 0.033 s, so a sound may fall one
  // frame to either side of its time.
  EXPECT_NEAR(whooshes[1].time - whooshes[0].time, 1, 0.04);
  EXPECT_NEAR(trace.timeOf("effect", "jump_0.mp3"), 5, 0.04);
  EXPECT_NEAR(trace.timeOf("effect", "hotel/p1.mp3"), 5.833, 0.04);
  EXPECT_NEAR(trace.timeOf("effect", "hotel/take-picture.mp3"), kIntroSeconds, 0.04);
}

TEST_F(HotelTest, TheSceneMakesNoNextButtonAndShowsHomeAndCaptureFromTheStart) {
  EXPECT_EQ(scene->getNextButton(), nullptr);
  // The null pointer above would not show a button that was made and never stored, so the children
  // are also searched for its picture.
  for (Node* child : scene->getChildren()) {
    if (auto* sprite = dynamic_cast<Sprite*>(child)) {
      EXPECT_NE(sprite->getTextureFile(), "next_btn.png");
    }
  }
  EXPECT_EQ(scene->getHomeButton()->getPosition(), Vec2(60, 900));
  EXPECT_EQ(scene->getCaptureButton()->getPosition(), Vec2(500, 900));
  // Full scale from the start: this scene does not hold the capture button back until a first item
  // is placed.
  EXPECT_EQ(scene->getCaptureButton()->getScaleX(), 1);
  EXPECT_EQ(scene->getCaptureButton()->getParent(), scene);
  EXPECT_EQ(scene->getSoundItem()->getPosition(), Vec2(580, 900));
}

TEST_F(HotelTest, TheEntryPlacesTheFourRigsAndShowsTheBridesCamera) {
  const GameSceneFrame::Character& groom = scene->getCharacter(Hotel::Groom);
  const GameSceneFrame::Character& bride = scene->getCharacter(Hotel::Bride);
  EXPECT_EQ(groom.node->getPosition(), Vec2(-400, groom.home.y));
  EXPECT_EQ(bride.node->getPosition(), Vec2(-400, bride.home.y));
  // The entry sets each shop character's home and scale but does not move it there yet. The node
  // stays at its place from the file until its walk in begins.
  for (const Hotel::ShopRig& shop : Hotel::kShopRigs) {
    const GameSceneFrame::Character& rig = scene->getCharacter(shop.rig);
    EXPECT_EQ(rig.node->getParent(), scene->getPanel(Hotel::Shopping));
    EXPECT_EQ(rig.home, shop.home);
    EXPECT_FLOAT_EQ(rig.node->getScaleX(), shop.scale);
    EXPECT_NE(rig.node->getPosition(), shop.home) << "it waits where the shop's file puts it";
    EXPECT_NE(rig.eyeBalls, nullptr);
  }
  ASSERT_NE(scene->getCameraProp(), nullptr);
  EXPECT_EQ(scene->getCameraProp()->getName(), "cam");
  EXPECT_EQ(scene->getCameraProp()->getParent()->getTag(), 315);
  EXPECT_TRUE(scene->getCameraProp()->isVisible());
  for (int i = 0; i < Hotel::kSparkleCount; ++i) EXPECT_FALSE(scene->getShopSparkle(i)->isActive());
  EXPECT_EQ(scene->getCart(0)->getLocalZOrder(), 3);
  EXPECT_EQ(scene->getCart(1)->getLocalZOrder(), 5);
  // The scene file puts each item on its shelf, where a drop sends it back.
  for (int i = 0; i < Hotel::kItemCount; ++i)
    EXPECT_EQ(scene->getItem(i)->getPosition(), Hotel::kItemRest[i]) << i;
}

TEST_F(HotelTest, OnlyATapInsideTheCameraAreaTakesThePicturesAndAMissIsAWrongTap) {
  playTo(1);
  struct Case {
    const char* name;
    Vec2 point;
  };
  // The first four points keep one coordinate at 300 or 330 and step over one edge with the other.
  // Together with the hit at (206, 244) they hold the left edge between x 202 and 206 and the
  // lower edge between y 240 and 244.
  const Case misses[] = {
      {"left of it", {202, 300}},
      {"right of it", {476, 300}},
      {"below it", {330, 240}},
      {"above it", {330, 384}},
      {"on the bride", centreOf(scene->getCharacter(Hotel::Bride).node)},
  };
  for (const Case& c : misses) {
    SCOPED_TRACE(c.name);
    // The count grows from one case to the next, so each case compares with its own start. Step
    // and gate must stay as they were, which also lets the next case run in the same scene.
    const size_t before = wrongTaps();
    tap(c.point);
    EXPECT_EQ(wrongTaps(), before + 1);
    EXPECT_EQ(scene->step, 0);
    EXPECT_TRUE(scene->touchGate);
  }
  tap({206, 244});  // just inside the lower-left corner
  EXPECT_EQ(scene->step, 1);
  EXPECT_FALSE(scene->touchGate);
  EXPECT_FALSE(scene->getCameraProp()->isVisible());
  EXPECT_TRUE(playing(scene->getPanelTimeline(Hotel::Camera), "work"));
  const double tapped = now();
  // Stops just after the last sound looked for, at 4.49 s. The times are measured from the tap,
  // with about one frame of tolerance.
  host->advance(4.6);
  const auto shutters = host->trace().find("effect", "hotel/Camera.mp3");
  ASSERT_EQ(shutters.size(), 2u);
  EXPECT_NEAR(shutters[0].time - tapped, 0.66, 0.034);
  EXPECT_NEAR(shutters[1].time - tapped, 1.99, 0.034);
  EXPECT_NEAR(host->trace().timeOf("effect", "hotel/r2.mp3") - tapped, 4.49, 0.034);
}

TEST_F(HotelTest, TheShopOpensWithTheSmallGroomAndTheSparkles) {
  playTo(1);
  tap(middle(Hotel::kCameraArea));
  // The intro already played two whooshes. With the trace cleared, the loop below waits for the
  // two new ones that mark the couple's way out, and it gives up when input opens.
  host->trace().clear();
  while (host->trace().count("effect", "whooshOut.mp3") < 2 && !scene->touchGate) host->step();
  // Three frames are 0.1 s of a 0.5 s walk, so each of the two must have covered a fifth of the
  // way to x -400. From a home x of 200 that would be 200 - 600 * 0.2 = 80.
  host->step(3);
  for (int k : {Hotel::Groom, Hotel::Bride}) {
    const GameSceneFrame::Character& rig = scene->getCharacter(k);
    EXPECT_NEAR(rig.node->getPosition().x, rig.home.x + (-400 - rig.home.x) * (3.0 / 30 / 0.5), 1)
        << k << " walks out at an even pace";
  }
  while (!scene->touchGate) host->step();
  // The intro and the camera have both been played, the second by hand and not through playTo, so
  // the fixture's count is brought up to date.
  played = 2;
  EXPECT_EQ(scene->getCharacter(Hotel::ShopBoy).node->getPosition(), Vec2(308, 471));
  EXPECT_EQ(scene->getCharacter(Hotel::Groom).node->getPosition().x, -400);
  EXPECT_EQ(scene->getCharacter(Hotel::Bride).node->getPosition().x, -400);
  EXPECT_EQ(scene->getSceneRoot()->getChildByName("bg1")->getOpacity(), 255);
  for (int i = 0; i < Hotel::kSparkleCount; ++i) EXPECT_TRUE(scene->getShopSparkle(i)->isActive());
  // The hint clips count from 1 and the items from 0: idle1 points at item 0, and idle4 later
  // belongs to item 3.
  EXPECT_TRUE(playing(scene->getPanelTimeline(Hotel::ShoppingArrow), "idle1"));
}

TEST_F(HotelTest, InTheShopAMissIsSilentEvenOnAnotherItem) {
  playToTheShop();
  host->trace().clear();
  // Item 0 is the one wanted now, so item 1 must not be picked up. The tap at (320, 800) then
  // tries a place away from the items. With the trace cleared first, one sound of any name would
  // fail the count.
  touchDown(item(1));
  EXPECT_FALSE(scene->isPicked(1));
  touchUp(item(1));
  tap({320, 800});
  EXPECT_EQ(host->trace().count("effect"), 0u);
  EXPECT_EQ(scene->subStep, 0);
}

TEST_F(HotelTest, AnItemEntersTheCartTheMomentItTouchesItNotOnRelease) {
  playToTheShop();
  host->trace().clear();
  const Vec2 from = item(0);
  touchDown(from);
  ASSERT_TRUE(scene->isPicked(0));
  EXPECT_EQ(scene->getItem(0)->getLocalZOrder(), 6);
  const Vec2 to = middle(Hotel::kCartArea);
  // Moves in fortieths of the way, finer than drag does, so the hold ends close to the first
  // contact. The limit of 40 ends the loop if the cart never takes the item.
  int moves = 0;
  while (scene->isPicked(0) && moves < 40) touchMove(from + (to - from) * (float(++moves) / 40));
  ASSERT_FALSE(scene->isPicked(0)) << "still held with the finger down";
  // Contact is judged by the item's box meeting the cart area. Its centre need not be inside.
  EXPECT_TRUE(scene->getItem(0)->getBoundingBox().intersectsRect(Hotel::kCartArea));
  EXPECT_FALSE(scene->touchGate);
  // One of four sounds may play, and the test does not fix which. The sum must be exactly one, so
  // neither silence nor two sounds at once will pass.
  EXPECT_EQ(host->trace().count("effect", "hotel/r0.mp3") +
                host->trace().count("effect", "hotel/r1.mp3") +
                host->trace().count("effect", "hotel/r2.mp3") +
                host->trace().count("effect", "hotel/r3.mp3"),
            1u);
  // Nine frames are the 0.3 s flight. The item must then lie exactly on its landing point, and the
  // shop's work1 clip must have begun.
  host->step(9);
  EXPECT_EQ(scene->getItem(0)->getPosition(), Hotel::kCartLanding);
  EXPECT_EQ(scene->getItem(0)->getLocalZOrder(), GameSceneFrame::kInCartZOrder);
  EXPECT_TRUE(playing(scene->getPanelTimeline(Hotel::Shopping), "work1"));
  touchUp(to);  // the lift changes nothing now
  EXPECT_EQ(scene->getItem(0)->getPosition(), Hotel::kCartLanding);
}

TEST_F(HotelTest, AnItemLetGoBesideTheCartSlidesBackToItsShelfAndTheHintRestarts) {
  playTo(5);  // three items in the cart
  ASSERT_EQ(scene->subStep, 3);
  touchDown(item(3));
  // Holds the item still long enough for the hint's current pass to run out, so that the clip seen
  // after the release must have been started anew.
  host->advance(1.1);
  EXPECT_FALSE(scene->getPanelTimeline(Hotel::ShoppingArrow)->isPlaying())
      << "the hint ended its pass and stopped while the item was held";
  // The item's centre is read again for each move, so each covers n fifths of what is left, not of
  // the whole way. As the item follows the finger, 80%, 48%, 19.2% and 3.84% remain after four
  // moves, and the fifth arrives.
  for (int n = 1; n <= 5; ++n) touchMove(item(3) + (Vec2(320, 800) - item(3)) * (float(n) / 5));
  touchUp({320, 800});
  EXPECT_FALSE(scene->isPicked(3));
  EXPECT_TRUE(playing(scene->getPanelTimeline(Hotel::ShoppingArrow), "idle4"));
  host->advance(0.5);
  EXPECT_EQ(scene->getItem(3)->getPosition(), Hotel::kItemRest[3]);
  EXPECT_EQ(scene->getItem(3)->getLocalZOrder(), 6) << "it keeps its held z-order";
  EXPECT_EQ(scene->subStep, 3);
  EXPECT_TRUE(scene->touchGate);
}

TEST_F(HotelTest, AfterTheFourthItemTheSmallGroomLeavesAndTheSmallBrideComesWhileInputIsOpen) {
  playTo(6);  // four items in the cart
  ASSERT_EQ(scene->subStep, 4);
  ASSERT_TRUE(scene->touchGate);
  // The swap starts in the frame that opens input, so the times below count from here and not from
  // the touch, which itself takes time.
  const double swapStarted = now();
  Node* boy = scene->getCharacter(Hotel::ShopBoy).node;
  Node* girl = scene->getCharacter(Hotel::ShopGirl).node;
  // Her start is read from the node, since the shop's file places it and it is not her home.
  const Vec2 girlStart = girl->getPosition();
  touchDown(item(4));
  EXPECT_TRUE(scene->isPicked(4)) << "the fifth item can be taken during the swap";
  // He covers 708 units in 0.5 s. After 0.1 s, for example, he should be at 308 - 708 * 0.2 =
  // 166.4.
  EXPECT_NEAR(boy->getPosition().x, 308 + (-400 - 308) * (now() - swapStarted) / 0.5, 1)
      << "he walks off at an even pace";
  touchUp(item(4));
  // Goes to exactly one frame before his walk ends. She must not have moved yet, and the single
  // step after it brings him to x -400 at his own height. Half a second later she is home.
  host->advance(swapStarted + 0.5 - 1.0 / 30 - now());
  EXPECT_EQ(girl->getPosition(), girlStart) << "she sets off once he is gone";
  host->step();
  EXPECT_EQ(boy->getPosition(), Vec2(-400, 471));
  host->advance(0.5);
  EXPECT_EQ(girl->getPosition(), Vec2(288, 427));
  EXPECT_TRUE(playing(scene->getCharacter(Hotel::ShopGirl).timeline, "wave"));
  // She waves for about 3.5 s before idling, the same span as the big bride's between 0.6 s and
  // 4.1 s in the intro.
  host->advance(3.5);
  EXPECT_TRUE(playing(scene->getCharacter(Hotel::ShopGirl).timeline, "idle"));
}

class HotelCaptureTest : public HotelTest {
 protected:
  // True only when home, capture and the sound menu are all visible. There is no next button to
  // ask about in this scene.
  bool buttonsShown() const {
    return scene->getHomeButton()->isVisible() && scene->getCaptureButton()->isVisible() &&
           scene->getSoundMenu()->isVisible();
  }
  // Stores the banner settings that make setSceneScale squeeze the scene to 0.9 before the tap.
  // Without that, a test could not tell an unsqueezed picture from a scene that had never been
  // squeezed. The trace is cleared last, so later counts start at the capture tap.
  void capture() {
    store().setBool(stored::scaleY.key, true);
    store().setInt(stored::adData.key, 96);
    scene->setSceneScale(scene);
    ASSERT_FLOAT_EQ(scene->getScaleY(), 0.9f);
    host->trace().clear();
    tapNode(scene->getCaptureButton());
  }
};

TEST_F(HotelCaptureTest, AFramedPictureStopsTheSceneAndOpensThePhotoScene) {
  host->advance(3);  // the intro is under way
  capture();
  EXPECT_FALSE(Animations::isSceneTouchEnable());
  EXPECT_FALSE(buttonsShown());
  EXPECT_EQ(scene->getScaleY(), 1) << "the picture is taken unsqueezed";
  ASSERT_NE(scene->getPhotoFrame(), nullptr);
  EXPECT_EQ(scene->getPhotoFrame()->getTextureFile(), "frame.png");
  EXPECT_EQ(scene->getPhotoFrame()->getPosition(), Vec2(320, 480));
  EXPECT_EQ(scene->getPhotoFrame()->getLocalZOrder(), 10);
  EXPECT_EQ(host->trace().count("effect", "sounds/camera.mp3"), 1u);
  // The scene's voices are silenced first, so the stop does not cut the shutter.
  std::vector<std::string> sounds;
  // Gathers plain effects as well as the stop events, in the order they happened. Kind and name
  // are joined by a space, so the stop, which carries no name, ends in one.
  for (const TraceEvent& e : host->trace().events()) {
    if (e.kind.starts_with("effect")) sounds.push_back(e.kind + " " + e.name);
  }
  EXPECT_EQ(sounds, (std::vector<std::string>{"effect-stop-all ", "effect sounds/camera.mp3"}));
  EXPECT_EQ(wrongTaps(), 0u);
  ASSERT_TRUE(advanceUntilScene("GamePlaySceneSnapShot"));
  const auto captures = host->trace().find("capture", "GalleryImageName.png");
  ASSERT_EQ(captures.size(), 1u);
  EXPECT_EQ(captures[0].value, "ok");
  EXPECT_TRUE(std::filesystem::exists(host->writableFolder() + "GalleryImageName.png"));
  EXPECT_EQ(host->trace().count("java-out", "savePhoto"), 0u) << "the hotel sends nothing itself";
  // The capture came 3 s into the intro, whose last sound is due at 9.5 s. Ten more seconds would
  // have brought it, so its absence shows that the chain did not run on.
  host->advance(10);
  EXPECT_EQ(host->trace().count("effect", "hotel/take-picture.mp3"), 0u) << "the intro was stopped";
}

TEST_F(HotelCaptureTest, AFailedPictureBringsEverythingBackAndTheChainGoesOnWhereItWas) {
  // A folder in the picture's place: the engine's capture cannot write it.
  std::filesystem::create_directories(host->writableFolder() + "GalleryImageName.png/in-the-way");
  playTo(1);
  tap(middle(Hotel::kCameraArea));
  const double cameraTapped = now();
  host->advance(2);
  capture();
  // The result arrives some frames after the tap, so the test steps until the trace shows it, ten
  // frames at most.
  for (int i = 0; i < 10 && host->trace().count("capture") == 0; ++i) host->step();
  ASSERT_EQ(host->trace().find("capture").size(), 1u);
  EXPECT_EQ(host->trace().find("capture")[0].value, "failed");
  EXPECT_EQ(scene->getPhotoFrame(), nullptr);
  // A cleared pointer does not prove that the frame has left the screen, so the children are
  // searched for its picture too.
  for (Node* child : scene->getChildren()) {
    if (auto* sprite = dynamic_cast<Sprite*>(child)) {
      EXPECT_NE(sprite->getTextureFile(), "frame.png");
    }
  }
  EXPECT_TRUE(buttonsShown());
  EXPECT_TRUE(Animations::isSceneTouchEnable());
  EXPECT_FLOAT_EQ(scene->getScaleY(), 0.9f) << "squeezed again";
  EXPECT_EQ(sceneName(), "GamePlaySceneHotel");
  // The camera chain was paused for the two frames of the capture, not lost.
  while (!scene->touchGate && now() - cameraTapped < kCameraSeconds + 1) host->step();
  ASSERT_TRUE(scene->touchGate) << "the shop's input opens after all";
  // Two paused frames add about 0.067 s, which fits within 0.15 s. A chain started again from its
  // beginning would come about 2 s late and fail.
  EXPECT_NEAR(now() - cameraTapped, kCameraSeconds, 0.15);
  EXPECT_EQ(scene->step, 1);
  EXPECT_EQ(scene->subStep, 0);
  // And the next picture works once the way is clear.
  std::filesystem::remove_all(host->writableFolder() + "GalleryImageName.png");
  // The same button must work a second time, so the failure may not leave the scene believing that
  // a capture is still under way.
  tapNode(scene->getCaptureButton());
  EXPECT_TRUE(advanceUntilScene("GamePlaySceneSnapShot"));
}

// The back key right after the capture tap opens the dialog before the picture fails: the
// scene behind it stays deaf until the dialog is closed again.
TEST_F(HotelCaptureTest, AFailedPictureUnderTheExitDialogLeavesTheSceneClosedUntilItCloses) {
  // The picture's name is taken by a folder with something in it, so writing the file fails.
  std::filesystem::create_directories(host->writableFolder() + "GalleryImageName.png/in-the-way");
  playTo(1);
  capture();
  // Must come before the loop below: the dialog has to be open already when the failure is
  // reported.
  back();
  for (int i = 0; i < 10 && host->trace().count("capture") == 0; ++i) host->step();
  ASSERT_EQ(host->trace().find("capture").size(), 1u);
  ASSERT_EQ(host->trace().find("capture")[0].value, "failed");
  EXPECT_TRUE(buttonsShown());
  EXPECT_FALSE(Animations::isSceneTouchEnable()) << "the dialog is open";
  tap(middle(Hotel::kCameraArea));
  host->advance(1);
  EXPECT_EQ(scene->step, 0) << "the camera did not start under the dialog";
  // The tap must leave no trace at all: neither the step nor the selection sound may show that the
  // scene heard it.
  EXPECT_EQ(host->trace().count("effect", "selection.mp3"), 0u);

  back();
  // Closing the dialog does not count as open input at once. The test waits kReopenSeconds and a
  // small margin before it expects touches to work.
  host->advance(exitMenu::kReopenSeconds + 0.1);
  EXPECT_TRUE(Animations::isSceneTouchEnable());
  tap(middle(Hotel::kCameraArea));
  host->advance(1);
  EXPECT_EQ(scene->step, 1) << "the camera starts once the dialog is closed";
}

// The open dialog keeps the banner hidden and the screen unsqueezed: a picture failing under
// it neither shows the banner nor squeezes the screen; the dialog's close does both.
TEST_F(HotelCaptureTest, AFailedPictureUnderTheExitDialogLeavesTheSqueezeToItsClose) {
  playTo(1);
  CaptureCompletion pending;
  scene->setCaptureFunction([&pending](const std::string& /*name*/, CaptureCompletion done) {
    pending = std::move(done);
  });
  capture();
  // Proves that the tap reached the replaced function. Without a stored completion the call
  // further down would have nothing to run.
  ASSERT_TRUE(pending);
  back();
  ASSERT_FLOAT_EQ(scene->getScaleY(), 1);
  // Cleared after the dialog has opened, so a showAd counted from here on can come only from the
  // failure or from the dialog's close.
  host->trace().clear();
  pending(false, host->writableFolder() + "GalleryImageName.png");
  EXPECT_TRUE(buttonsShown());
  EXPECT_FLOAT_EQ(scene->getScaleY(), 1) << "the screen stays still under the dialog";
  EXPECT_EQ(host->trace().count("java-out", "showAd"), 0u) << "the banner stays hidden";

  back();
  // Checked without advancing time: the close itself squeezes the screen.
  EXPECT_FLOAT_EQ(scene->getScaleY(), 0.9f) << "squeezed as the dialog closes";
  EXPECT_GT(host->trace().count("java-out", "showAd"), 0u) << "the banner is back";
}

TEST_F(HotelCaptureTest, AfterTheStoryPageTheCaptureStillOpensThePhotoScene) {
  playToTheLastItem();
  intoTheCart(Hotel::kItemCount - 1);
  // Well past the 1.3 s landing, so the story page is up and the touch gate is closed for good.
  // The capture button has to work all the same.
  host->advance(5);
  ASSERT_NE(storyPage(), nullptr);
  capture();
  EXPECT_TRUE(advanceUntilScene("GamePlaySceneSnapShot"));
}

}  // namespace
}  // namespace gv::test
