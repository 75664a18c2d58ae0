/*
 * Runs the packing scene as a chain of steps: onTaskTouch looks at the current step and hands a
 * fitting touch to one method, which moves the step on and queues timed cues. Each cue's delay
 * counts from the cue before it, and the last cue of such a chain normally opens input again.
 * Packing itself is a loop instead: pickUpItem takes an item, onToolMoved packs it on contact, and
 * checkArrow points at the next. The packed flags tie these together, while subStep holds the item
 * the arrow shows and itemIndex the one the player took.
 */
#include "scenes/GamePlayScenePacking.h"

#include <algorithm>

#include "gv/action/Call.h"
#include "gv/action/MoveTo.h"
#include "gv/action/RotateBy.h"
#include "gv/action/Sequence.h"
#include "gv/action/Spawn.h"
#include "gv/node/Node.h"
#include "gv/timeline/Timeline.h"

namespace {

constexpr float kVoiceDelay = 0.8333f;
constexpr int kPackedZOrder = 3;  // behind the suitcase's front, "box1" and "box2"
constexpr int kBoxFrontZOrder = 4;
constexpr int kDropTarget = 0;  // "box0", the open suitcase
constexpr float kOffstageRight = 1040;
constexpr float kOffstageLeft = -400;
// The phone comes up showing "num0Idle": the first key shows it again.
constexpr int kFirstPhoneScreen = 0;

}  // namespace

GamePlayScenePacking::GamePlayScenePacking() : Screen(*findSceneProfile(kSceneNumber)) {}

GamePlayScenePacking::~GamePlayScenePacking() = default;

// The items are registered as tools in their own order, so one number serves for the tool, its
// packed flag and its arrow animation "idle<i>". Registering anything before them would break that
// match.
void GamePlayScenePacking::findSceneNodes() {
  gv::Node* items[kItemCount] = {};
  findNumbered(items, "item", 0);
  for (gv::Node* item : items) addTool(item);
  std::fill(std::begin(packed), std::end(packed), false);
  findNumbered(boxes, "box", 0);
  for (int i : {1, 2}) {
    if (boxes[i] != nullptr) boxes[i]->setLocalZOrder(kBoxFrontZOrder);
  }
}

gv::Vec2 GamePlayScenePacking::offstagePosition(int k, gv::Vec2 home) const {
  return {k == kGroom ? kOffstageRight : kOffstageLeft, home.y};
}

// The two arrivals run side by side, the groom's a second behind. Opening input is hung on the end
// of his chain, so no tap is taken before his last arrival cue.
void GamePlayScenePacking::playIntro() {
  playEffect("packing/s-start.mp3");
  playEffect("packing/whooshOut.mp3");
  runChain(characterArrival(kBride, 0, false));

  std::vector<Cue> groom = {{1.0, [this] { playEffect("packing/whooshOut.mp3"); }}};
  for (Cue& cue : characterArrival(kGroom, 0, false)) groom.push_back(std::move(cue));
  groom.push_back({0, [this] {
                     sceneTimeline->play("enter", true);  // the hint to tap anywhere
                     enableTouch();
                     startRandomExpressions();
                   }});
  runChain(groom);
}

// A case that handles its touch returns at once; one that breaks out of the switch falls through
// to wrongTap. Packing returns even on a miss, which keeps it away from that sound.
bool GamePlayScenePacking::onTaskTouch(gv::Vec2 p) {
  switch (currentStep<Step>()) {
    case Step::Start:
      if (hits(sceneRoot, p)) {
        start();
        return true;
      }
      break;
    case Step::FirstAnswer:
      if (kReplyRect.containsPoint(p)) {
        rejectFirstAnswer();
        return true;
      }
      break;
    case Step::SecondAnswer:
      if (kReplyRect.containsPoint(p)) {
        takeSecondAnswer();
        return true;
      }
      break;
    case Step::Dialling:
      if (kDialRect.containsPoint(p)) {
        if (dialKey(getPanelTimeline(Phone), kFirstPhoneScreen)) callAndBringTheBox();
        return true;
      }
      break;
    case Step::Packing:
      pickUpItem(p);
      return true;  // a miss is silent
    case Step::Finished:
      break;
  }
  wrongTap();
  return true;
}

void GamePlayScenePacking::start() {
  acceptTap();
  setStep(Step::FirstAnswer);
  getPanelTimeline(Popup)->play("enter", false);
  playEffect("jump_0.mp3");
  playEffectWithDelay("packing/p1.mp3", kVoiceDelay, this);
  sceneTimeline->play("enter", false);  // the hint ends its cycle
  runChain({
      {4.5,
       [this] {
         playEffect("whoosh.mp3");
         getPanelTimeline(Question)->play("enter", false);
       }},
      {1.0, [this] { playEffect("proposal/s-when-restaurant-rejected.mp3"); }},  // at 5.5 s
      {0.5,                                                                      // at 6.0 s
       [this] {
         getPanelTimeline(Question)->play("arrow1", true);
         enableTouch();
       }},
  });
}

// The step changes at once although the second arrow appears only at 1.2 + 0.5 = 1.7 s, so the
// next touch is already judged as the second answer.
void GamePlayScenePacking::rejectFirstAnswer() {
  acceptTap();
  getPanelTimeline(Question)->play("r1", false);
  setStep(Step::SecondAnswer);
  runChain({
      {1.2, [this] { playEffect("proposal/s-when-restaurant-rejected.mp3"); }},
      {0.5,  // at 1.7 s
       [this] {
         getPanelTimeline(Question)->play("arrow2", true);
         enableTouch();
       }},
  });
}

// Two chains start together here: the voices, and the phone that comes in at 5.7 s. The phone
// accepts keys from then on, before its idle animation starts at 6.4 s.
void GamePlayScenePacking::takeSecondAnswer() {
  acceptTap();
  getPanelTimeline(Question)->play("r2", false);
  runChain(takenAnswerVoices());  // at 0.8333, 1.1333 and 1.7666 s
  setStep(Step::Dialling);
  runChain({
      {5.7,
       [this] {
         getPanelTimeline(Phone)->play("enter", false);
         enableTouch();
       }},
      {0.7,  // at 6.4 s
       [this] {
         // Quick keys since 5.7 s may have finished the number already: then the call is
         // under way and its own last call opens input.
         if (currentStep<Step>() != Step::Dialling) return;
         subStep = 1;
         getPanelTimeline(Phone)->play("num0Idle", true);
         enableTouch();
       }},
  });
}

// The step is already Packing while the call plays, and input opens only with the last cue, at
// about 17.3 s. The cues hold references to the two Character entries, so those must stay where
// they are until the chain has run.
void GamePlayScenePacking::callAndBringTheBox() {
  closeTaskInput();
  setStep(Step::Packing);
  itemIndex = 0;
  subStep = 0;
  Character& groom = character(kGroom);
  Character& bride = character(kBride);
  runChain({
      {0, [this] { ringingCall(getPanelTimeline(Phone), "packing/p0.mp3"); }},
      {10.5,
       [this, &groom, &bride] {
         playEffect("whooshOut.mp3");
         if (groom.node != nullptr)
           groom.node->runAction(gv::MoveTo::create(0.5, {kOffstageRight, groom.home.y}));
         bride.timeline->play("talking", false);
       }},
      {2.667,  // at 13.167 s
       [this, &bride] {
         playEffect("whooshOut.mp3");
         bride.timeline->play("idle", false);
         if (bride.node != nullptr)
           bride.node->runAction(gv::MoveTo::create(0.5, {kOffstageRight, bride.home.y}));
       }},
      {0.5,  // at 13.667 s
       [this] {
         playEffect("whooshOut.mp3");
         sceneTimeline->play("enterBox", false);
       }},
      {3.6,  // at 17.267 s
       [this] {
         checkArrow();
         enableTouch();
       }},
  });
}

// Scans from item 0 each time, so it needs no memory of the packing order: with items 0 and 2
// packed it stores 1 in subStep and loops "idle1". pickUpItem relies on that stored number to end
// the right hint.
void GamePlayScenePacking::checkArrow() {
  for (int i = 0; i < kItemCount; ++i) {
    if (packed[i]) continue;
    subStep = i;
    getPanelTimeline(Arrow)->play(numbered("idle", i), true);
    return;
  }
}

bool GamePlayScenePacking::pickUpItem(gv::Vec2 p) {
  // Where unpacked items overlap under the finger, the lowest number wins.
  for (int i = 0; i < kItemCount; ++i) {
    if (packed[i] || !hits(getTool(i), p)) continue;
    itemIndex = i;
    // The hint to stop belongs to the arrow's item, not the one taken: with the arrow on item 0
    // and the player taking item 4, itemIndex becomes 4 but "idle0" is stopped.
    stopHintAtEnd(getPanelTimeline(Arrow), numbered("idle", subStep));
    pickUpTool(i, getTool(i)->getScaleX());  // held at its own size
    return true;
  }
  return false;
}

// An item is packed as soon as its box touches the suitcase's during the drag, without waiting for
// the finger to lift. The packed check keeps further moves from packing it twice.
void GamePlayScenePacking::onToolMoved(int tool, gv::Vec2 /*p*/) {
  if (tool != itemIndex || packed[tool] || boxes[kDropTarget] == nullptr) return;
  if (getTool(tool)->getBoundingBox().intersectsRect(boxes[kDropTarget]->getBoundingBox())) {
    pack(tool);
  }
}

void GamePlayScenePacking::onToolDropped(int /*tool*/) { checkArrow(); }

void GamePlayScenePacking::pack(int i) {
  // The flag goes up first, because onToolMoved, pickUpItem and checkArrow all use it to pass over
  // this item.
  packed[i] = true;
  letGoOfTool(i);
  putInBox(i);
  // Counting the flags afresh gives a total that rises by one per item, so the equality test below
  // meets 3 and 7 once each.
  itemCount = int(std::count(std::begin(packed), std::end(packed), true));
  for (const Visit& v : kVisits) {
    if (itemCount == v.packedItems) visit(v.character);
  }
  if (itemCount == kItemCount) {
    setStep(Step::Finished);
    showStoryPage();  // while the last item still flies
  }
}

// The flight takes 0.3 + 0.5 = 0.8 s. The drawing order changes between the two moves, when the
// item hangs over the suitcase; changed earlier, it could slip behind the front pieces on its way
// there. After the tenth item the closing checkArrow finds nothing to show.
void GamePlayScenePacking::putInBox(int i) {
  playEffect("jump_1.mp3");
  gv::Node* item = getTool(i);
  item->runAction(gv::Sequence::create({
      gv::MoveTo::create(0.3, kOverTheBox),
      gv::Call::create([item] { item->setLocalZOrder(kPackedZOrder); }),
      gv::Spawn::create({gv::MoveTo::create(0.5, kInTheBox), gv::RotateBy::create(0.5, 360)}),
      gv::Call::create([this] { checkArrow(); }),
  }));
}

void GamePlayScenePacking::visit(int k) {
  // Both come in to where the groom stood at the start and talk there.
  Character& visitor = character(k);
  // Copied into the cues by value, since this local is gone by the time they run.
  const gv::Vec2 spot = character(kGroom).home;
  if (visitor.node == nullptr) return;
  runChain({
      {0,
       [this, &visitor, spot] {
         playEffect("whooshOut.mp3");
         resetPosition(visitor.node, spot);
       }},
      {0.5, [&visitor] { visitor.timeline->play("talking", false); }},
      {2.3,
       [&visitor, spot] {
         resetPosition(visitor.node, {kOffstageRight, spot.y});
       }},                                                           // 2.8 s
      {0.5, [&visitor] { visitor.timeline->play("idle", false); }},  // 3.3 s
  });
}
