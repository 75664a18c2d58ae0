/*
 * Leads the party through its steps, with onTaskTouch choosing the action and timed cue chains
 * opening the next one. Tools 0 to 4 are the decorations and 5 to 9 their places, which lets the
 * same drag callbacks serve both the decorating and the free play. The counter subStep changes
 * meaning with the step: the decoration in turn, then the bites eaten, then the place being slid.
 * Most methods set the next step at once but open input only in a later cue, so a step can be
 * current well before it can be played.
 */
#include "scenes/GamePlaySceneParty.h"

#include "gv/action/FadeTo.h"
#include "gv/action/MoveTo.h"
#include "gv/node/Node.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/timeline/Timeline.h"

namespace {

constexpr double kDecorationFadeSeconds = 0.2;
constexpr double kGuestMoveSeconds = 0.5;

}  // namespace

// Row i describes place i, where decoration i lands. A null sparkle skips the lookup, so the
// cake's entry in sparkles stays null and later uses must test for it.
const GamePlaySceneParty::PlaceRule GamePlaySceneParty::kPlaces[kDecorations] = {
    {"the cake, tapped to eat", nullptr, false},
    {"the music player", "music_25/p1", false},
    {"the balloons", "p1", true},
    {"the garland", "p1", true},
    {"the flowers", "p1", true},
};

GamePlaySceneParty::GamePlaySceneParty() : Screen(*findSceneProfile(kSceneNumber)) {}

GamePlaySceneParty::~GamePlaySceneParty() = default;

void GamePlaySceneParty::findSceneNodes() {
  getPanelTimeline(Curtains)->play("idle", true);
  getPanelTimeline(Lights)->play("idle", true);

  gv::Node* decorations[kDecorations] = {};
  findNumbered(decorations, "btn", 0);
  // All the decorations are registered before any place, because placeTool(i) counts on that
  // order: the balloons' place, number 2, is tool 7.
  for (gv::Node* decoration : decorations) addTool(decoration);

  // Without the items' group there are no places: the decorations' own names must not stand in.
  if (getPanel(Items) != nullptr) findNumbered(places, "btn", 0, getPanel(Items));
  for (int i = 0; i < kDecorations; ++i) {
    addTool(places[i]);
    if (places[i] == nullptr || kPlaces[i].sparkle == nullptr) continue;
    sparkles[i] = dynamic_cast<gv::ParticleSystem*>(findNode(kPlaces[i].sparkle, places[i]));
    // Kept still until resetSystem starts it, on landing or with the music.
    if (sparkles[i] != nullptr) sparkles[i]->stopSystem();
  }
  if (places[MusicPlayer] != nullptr) speaker = findNode("music_25", places[MusicPlayer]);
  knife = findNode("knife");
  photoCover = findNode("gridLeft");
}

gv::Vec2 GamePlaySceneParty::offstagePosition(int k, gv::Vec2 home) const {
  return {k == Boy || k == Girl2 ? 1040.0f : -400.0f, home.y};
}

// The bride's and the boy's arrivals overlap, his starting a second later. The tray, the first
// homes and input all hang on his chain, the later one.
void GamePlaySceneParty::playIntro() {
  playEffect("party/s-start.mp3");
  runChain(characterArrival(Bride, 0, true));
  std::vector<Cue> boy = characterArrival(Boy, 1.0, true);
  boy.push_back({0, [this] {  // 5.0 s: the tray and the places come in
                   sceneTimeline->play("enter", false);
                   getPanelTimeline(Items)->play("enter", false);
                 }});
  boy.push_back({1.4, [this] {  // 6.4 s
                   // Only the first two decorations are out now; the homes of the other three are
                   // read after "enter2" has brought them in.
                   readDecorationHomes(0, 2);
                   enableTouch();
                   shakeDecoration(0);
                   startRandomExpressions();
                 }});
  runChain(boy);
}

// Takes the current position as home, so it must run after the tray's animation has put the
// decorations in place. The arguments (2, 3) cover decorations 2, 3 and 4.
void GamePlaySceneParty::readDecorationHomes(int first, int count) {
  for (int i = first; i < first + count; ++i) setToolHome(i, getTool(i)->getPosition());
}

void GamePlaySceneParty::shakeDecoration(int i) { shakeNode(getTool(i), 0, 10, 0.5f); }

// Only the decoration whose turn it is can be picked up, so the five are placed in a fixed order.
bool GamePlaySceneParty::onTaskTouch(gv::Vec2 p) {
  // A touch that fits no rule says nothing in this scene.
  switch (currentStep<Step>()) {
    case Step::Decorating:
      if (hits(getTool(subStep), p)) pickUpDecoration();
      break;
    case Step::Cutting:
      if (hits(knife, p)) cutTheCake();
      break;
    case Step::Eating:
      if (hits(places[Cake], p)) takeABite();
      break;
    case Step::Music:
      if (onMusicPlayer(p)) startTheMusic();
      break;
    case Step::FreePlay:
      takePlace(p);
      break;
  }
  return true;
}

void GamePlaySceneParty::pickUpDecoration() {
  gv::Node* decoration = getTool(subStep);
  pickUpTool(subStep, decoration->getScaleX());  // its shake stops; raised, not enlarged
  getPanelTimeline(Items)->play(numbered("in", subStep), false);
}

// Contact during the drag is enough to place a decoration. The step test keeps the free play,
// whose places are dragged through this same callback, from placing anything.
void GamePlaySceneParty::onToolMoved(int tool, gv::Vec2 /*p*/) {
  if (currentStep<Step>() != Step::Decorating || tool != subStep) return;
  const gv::Node* place = places[subStep];
  if (place == nullptr) return;
  // Each box in its own parent's space: the items' group lies at the origin, unscaled.
  if (getTool(tool)->getBoundingBox().intersectsRect(place->getBoundingBox())) placeDecoration();
}

void GamePlaySceneParty::placeDecoration() {
  // Kept apart because subStep moves on below, while the cues read subStep when they fire and must
  // find the next decoration there. Placing number 0 makes it 1, and decoration 1 shakes 0.3334 s
  // later.
  const int placed = subStep;
  disableTouch();
  tapSparkle->stopSystem();
  // Let go here, so the finger's later moves and lift leave the faded decoration alone.
  letGoOfTool(placed);
  getTool(placed)->runAction(gv::FadeOut::create(kDecorationFadeSeconds));
  playRandomExpression("party/r", 0, 2);
  getPanelTimeline(Items)->play(numbered("placed", placed), false);
  if (kPlaces[placed].sparklesWhenPlaced && sparkles[placed] != nullptr)
    sparkles[placed]->resetSystem();
  subStep += 1;

  // Two are placed and the tray needs its second load: "enter2" plays at 0.3334 s, and the homes
  // are read 1.3334 s after that, at about 1.67 s.
  if (subStep == 2) {
    runChain({
        {0.3334, [this] { sceneTimeline->play("enter2", false); }},
        {1.3334,
         [this] {
           readDecorationHomes(2, 3);
           shakeDecoration(subStep);
           enableTouch();
         }},
    });
  } else if (subStep < kDecorations) {
    runChain({{0.3334, [this] {
                 shakeDecoration(subStep);
                 enableTouch();
               }}});
  } else {
    disableTouch();
    tapSparkle->stopSystem();
    sceneTimeline->play("exit", false);
    // The step is Cutting from here, but the knife can be touched only at the end of the friends'
    // arrival.
    setStep(Step::Cutting);
    runChain({{0.8, [this] { friendsArrive(); }}});
  }
}

void GamePlaySceneParty::onToolDropped(int tool) {
  shakeDecoration(tool);  // the frame has sent it home
  getPanelTimeline(Items)->play(numbered("out", tool), false);
}

bool GamePlaySceneParty::letGoInPlace(int tool) const { return isPlaceTool(tool); }

// Decorations follow the finger freely. A place keeps its home height and moves only in x, with
// both band edges excluded: for a home y of 250, a touch at (400, 700) becomes (400, 250), and one
// at x = 1280 is refused.
bool GamePlaySceneParty::followFinger(int tool, gv::Vec2& where) const {
  if (!isPlaceTool(tool)) return true;
  // The items' group lies at the origin, so the place's x is the touch's.
  if (where.x <= kSlideBandLeft || where.x >= kSlideBandRight) return false;
  where.y = getToolHome(tool).y;
  return true;
}

// Both pop-ups and the knife are cued on the second friend's chain, which starts a second after
// the first's. Input stays closed until the knife shakes, 15.12 s in.
void GamePlaySceneParty::friendsArrive() {
  runChain(characterArrival(Girl2, 0, true));
  std::vector<Cue> girl3 = characterArrival(Girl3, 1.0, true);
  girl3.insert(girl3.end(),
               {
                   {0,  // 5.0 s
                    [this] {
                      getPanelTimeline(FirstPopup)->play("enter", false);
                      playEffect("jump_0.mp3");
                    }},
                   {0.8333, [this] { playEffect("party/s-popup.mp3"); }},
                   {3.8267,  // 9.66 s
                    [this] {
                      getPanelTimeline(SecondPopup)->play("enter", false);
                      playEffect("jump_0.mp3");
                    }},
                   {0.8333, [this] { playEffect("party/s-popup-2.mp3"); }},
                   {3.8267, [this] { sceneTimeline->play("knifeEnter", false); }},  // 14.32 s
                   {0.8,                                                            // 15.12 s
                    [this] {
                      shakeNode(knife, 0, 10, 0.5f);
                      enableTouch();
                    }},
               });
  runChain(girl3);
}

void GamePlaySceneParty::cutTheCake() {
  acceptTap();
  // Ends the shake, which would otherwise go on moving the knife during the timeline's cut.
  knife->stopAllActions();
  sceneTimeline->play("knifeWork", false);
  runChain({
      {0.833, [this] { playEffect("party/cake-cut.mp3", true); }},
      {3.0, [this] { stopAllEffect(); }},  // 3.833 s
  });
  setStep(Step::Eating);
  // The counter still stands at 5 from the decorating; from here it counts bites.
  subStep = 0;
  runChain({{5.3, [this] {
               playEffect("party/s-cake-cutting.mp3");
               getPanelTimeline(Arrows)->play("idle0", true);
               enableTouch();
             }}});
}

// Bites one and two use arrow "idle0", three and four "idle1". The arrow is first replayed without
// looping to end its cycle; on the second bite that is "idle0", then 1.6 s later subStep becomes 2
// and "idle1" loops. The fourth bite brings it to kBites and goes on to friendsLeave without
// opening input here.
void GamePlaySceneParty::takeABite() {
  acceptTap();
  getPanelTimeline(Arrows)->play(subStep < 2 ? "idle0" : "idle1", false);
  playEffect("party/cake-eating.mp3");
  sceneTimeline->play(numbered("eat", subStep + 1), false);
  runChain({{1.6, [this] {
               subStep += 1;
               if (subStep == kBites) {
                 friendsLeave();
                 return;
               }
               enableTouch();
               getPanelTimeline(Arrows)->play(subStep < 2 ? "idle0" : "idle1", true);
             }}});
}

void GamePlaySceneParty::friendsLeave() {
  tapSparkle->stopSystem();
  const struct {
    Guest who;
    float x;  // where it goes, at its own height
  } moves[] = {
      {Girl3, -400},
      {Girl2, 1040},
      {Bride, character(Bride).home.x - 30},  // closer to the groom, for the dance
  };
  for (const auto& move : moves) {
    const Character& guest = character(move.who);
    if (guest.node != nullptr)
      guest.node->runAction(gv::MoveTo::create(kGuestMoveSeconds, {move.x, guest.home.y}));
  }
  setStep(Step::Music);
  runChain({{0.5, [this] {
               playEffect("party/s-music-turn-on.mp3");
               getPanelTimeline(Arrows)->play("idle2", true);
               enableTouch();
             }}});
}

// A touch on the speaker counts as one on the player, even outside the player's own box. For that
// test the point goes from this layer's space to world space and then into the player's.
bool GamePlaySceneParty::onMusicPlayer(gv::Vec2 p) const {
  const gv::Node* player = places[MusicPlayer];
  if (hits(player, p)) return true;
  if (player == nullptr || speaker == nullptr) return false;
  // The speaker's box is in the player's space.
  return speaker->getBoundingBox().containsPoint(
      player->convertToNodeSpace(convertToWorldSpace(p)));
}

void GamePlaySceneParty::startTheMusic() {
  acceptTap();
  getPanelTimeline(Arrows)->play("idle2", false);
  captureButton->setScale(1);  // photos from now on
  // The step is FreePlay at once, but the places can be taken only when input opens at 2.0 + 2.0 =
  // 4.0 s, as the dance begins.
  setStep(Step::FreePlay);
  getPanelTimeline(Items)->play("drag", false);
  runChain({
      {2.0, [this] { getPanelTimeline(Items)->play("drag", false); }},
      {2.0,  // 4.0 s
       [this] {
         if (sparkles[MusicPlayer] != nullptr) sparkles[MusicPlayer]->resetSystem();
         character(Boy).timeline->play("dancing", true);
         character(Bride).timeline->play("dancing", true);
         // Covers decorations and places alike, tools 0 to 9, so the free play starts with nothing
         // held.
         for (int tool = 0; tool < kDecorations * 2; ++tool) letGoOfTool(tool);
         enableTouch();
       }},
  });
}

// The first place hit wins where several overlap. subStep keeps the place's number while the hold
// uses its tool number: the garland is place 3 and tool 8. A touch that hits no place changes
// nothing.
void GamePlaySceneParty::takePlace(gv::Vec2 p) {
  for (int i = 0; i < kDecorations; ++i) {
    if (!hits(places[i], p)) continue;
    playEffect(selectionSound);
    subStep = i;
    holdTool(placeTool(i));
    return;
  }
}

void GamePlaySceneParty::setScreenshotOverlaysVisible(bool visible) {
  if (photoCover != nullptr) photoCover->setVisible(visible);
}
