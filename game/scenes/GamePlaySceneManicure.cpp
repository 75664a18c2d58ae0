/*
 * Leads the player through the care of a hand and then a foot as a fixed chain of steps. The
 * current step selects a row of kTouchRules, which tests the tap and runs its action; tap steps
 * play an animation, while drag steps go from pickUp through onToolMoved to rubStep, until the
 * handler named in kDrags moves the scene on. subStep holds the index of the tool in turn and
 * itemIndex that of its arrow, so code that changes the step must keep both in line. Timed cues
 * reopen touch once a panel is ready.
 */
#include "scenes/GamePlaySceneManicure.h"

#include "gv/action/FadeTo.h"
#include "gv/node/Node.h"
#include "gv/node/Sprite.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/timeline/Timeline.h"
#include "scenes/OpacityRub.h"

namespace {

constexpr int kBride = 0;
constexpr int kBottleAbove = 7;  // a colour bottle over its brush at rest
constexpr int kBottleBelow = 5;  // under the held brush

}  // namespace

using Way = OpacityRub::Way;
using Layers = GamePlaySceneManicure::Layers;
using M = GamePlaySceneManicure;
// Step, the held tool's sound, the area rubbed, the way, the layers first..last - 1, the
// deciding layer, what follows.
const GamePlaySceneManicure::Drag GamePlaySceneManicure::kDrags[6] = {
    {Step::Soap, "manicure/soap.mp3", kHandRect, Way::On, Layers::Hand, 0, 1, 0, &M::soaped},
    {Step::Towel, "manicure/towel.mp3", kHandRect, Way::Off, Layers::Hand, 1, 2, 1, &M::dried},
    {Step::HandRemover, "manicure/polish-remover.mp3", kNailRect, Way::Off, Layers::Hand, 2, 3, 2,
     &M::polishRemoved},
    {Step::HandBrush, "manicure/paint-brush.mp3", kNailRect, Way::On, Layers::Hand, 3, kHandLayers,
     3, &M::handPainted},
    {Step::FootRemover, "manicure/polish-remover.mp3", kToeRect, Way::Off, Layers::OldToePolish, 0,
     kToes, 3, &M::polishRemoved},
    {Step::FootBrush, "manicure/paint-brush.mp3", kToeRect, Way::On, Layers::ToePolish, 0, kToes, 0,
     &M::footPainted},
};

// Each row pairs a step with its test and its action. The action's result tells whether the tap is
// used up; startHand returns false to pass it on. Finished has no row.
const GameSceneFrame::TouchRule<GamePlaySceneManicure, GamePlaySceneManicure::Step>
    GamePlaySceneManicure::kTouchRules[11] = {
        {Step::HandButton, &M::onHandButton, &M::startHand},
        {Step::Soap, &M::onTool, &M::pickUp},
        {Step::Shower, &M::onTool, &M::shower},
        {Step::Towel, &M::onTool, &M::pickUp},
        {Step::HandCutter, &M::onTool, &M::cutHandNails},
        {Step::HandRemover, &M::onToolOrRemover, &M::pickUp},
        {Step::HandBrush, &M::onToolOrColour, &M::pickUp},
        {Step::FootButton, &M::onFootButton, &M::startFoot},
        {Step::FootCutter, &M::onTool, &M::cutToeNails},
        {Step::FootRemover, &M::onToolOrRemover, &M::pickUp},
        {Step::FootBrush, &M::onToolOrColour, &M::pickUp},
};

GamePlaySceneManicure::GamePlaySceneManicure() : Screen(*findSceneProfile(kSceneNumber)) {}

GamePlaySceneManicure::~GamePlaySceneManicure() = default;

gv::Node* GamePlaySceneManicure::getBottle(int panel, bool colour) const {
  return bottles[panel == Foot ? 1 : 0][colour ? 1 : 0];
}

void GamePlaySceneManicure::findSceneNodes() {
  if (gv::Node* clock = findNode("clock")) {
    makeClockLive(findNode("needleSecond", clock), findNode("needleMinute", clock),
                  findNode("needleHour", clock));
  }
  // The hand's tools become 0 to 5 and the foot's 6 to 8. subStep counts through them in this
  // order, from the soap at 0 to the foot brush at 8.
  gv::Node* toolNodes[9] = {};
  findNumbered(std::span(toolNodes).subspan(0, 6), "btn", 0, getPanel(Hand));
  findNumbered(std::span(toolNodes).subspan(6, 3), "btn", 0, getPanel(Foot));
  for (gv::Node* tool : toolNodes) addTool(tool);
  handButton = findNode("btn0");
  footButton = findNode("btn1");

  gv::Node* hand = findNode("popupBg/popupHand", getPanel(Hand));
  gv::Node* foot = findNode("popupBg/popupHand", getPanel(Foot));
  for (int i = 0; i < kHandLayers; ++i)
    handLayers[i] = dynamic_cast<gv::Sprite*>(findNode(numbered("fixed", i), hand));
  for (int i = 0; i < kToes; ++i) {
    oldToePolish[i] = dynamic_cast<gv::Sprite*>(findNode(numbered("nailFoot", i), foot));
    toePolish[i] = dynamic_cast<gv::Sprite*>(findNode(numbered("fixed", i), foot));
  }
  for (int p : {Hand, Foot}) {
    bottles[p == Foot][0] = findNode("removerBottle", getPanel(p));
    bottles[p == Foot][1] = findNode("colorBottle", getPanel(p));
  }
  soapBubbles = dynamic_cast<gv::ParticleSystem*>(findNode("soapP", getPanel(Hand)));
  if (soapBubbles != nullptr) soapBubbles->stopSystem();
}

void GamePlaySceneManicure::playIntro() {
  playEffect("manicure/s-start.mp3");
  std::vector<Cue> bride = characterArrival(kBride, 0, true);
  bride.push_back({0, [this] { sceneTimeline->play("enter", false); }});
  bride.push_back({1.5, [this] {
                     if (handButton != nullptr) shakeNode(handButton, 0, 10, 0.5f);
                     enableTouch();
                     startRandomExpressions();
                   }});
  runChain(bride);
}

// Null in the steps played by a tap. pickUp dereferences the result unchecked, which holds because
// kTouchRules names pickUp just for the six steps listed in kDrags.
const GamePlaySceneManicure::Drag* GamePlaySceneManicure::currentDrag() const {
  for (const Drag& drag : kDrags) {
    if (int(drag.step) == step) return &drag;
  }
  return nullptr;
}

bool GamePlaySceneManicure::onTaskTouch(gv::Vec2 p) {
  return followTouchRules(*this, kTouchRules, p);
}

// After the foot brush subStep reaches 9, one past the last tool, so the bound must be tested
// before getTool.
bool GamePlaySceneManicure::onTool(gv::Vec2 p) const {
  return subStep < 9 && hits(getTool(subStep), p);
}

bool GamePlaySceneManicure::onToolOrRemover(gv::Vec2 p) const {
  return onTool(p) || hits(getBottle(onFootPanel() ? Foot : Hand, false), p);
}

bool GamePlaySceneManicure::onToolOrColour(gv::Vec2 p) const {
  return onTool(p) || hits(getBottle(onFootPanel() ? Foot : Hand, true), p);
}

bool GamePlaySceneManicure::pickUp() {
  const Drag& drag = *currentDrag();
  const int arrows = onFootPanel() ? FootArrows : HandArrows;
  stopHintAtEnd(getPanelTimeline(arrows), numbered("arrow", itemIndex));
  gv::Node* tool = getTool(subStep);
  pickUpTool(subStep, tool->getScaleX());  // raised, not enlarged
  if (drag.step == Step::HandBrush || drag.step == Step::FootBrush) {
    // Lowered so that the held brush draws over the bottle; raised again when the brush is dropped
    // or its painting is done.
    if (gv::Node* bottle = getBottle(onFootPanel() ? Foot : Hand, true))
      bottle->setLocalZOrder(kBottleBelow);
  }
  playEffect(drag.sound, true);
  return true;
}

// Call this when the panel's animation has brought the tools into place and before touch opens, as
// a drop sends a tool back to the values read here.
void GamePlaySceneManicure::storeHomes(int first, int count) {
  // The tools pop in with their panel: a tool let go shrinks back to the size it has now.
  for (int i = first; i < first + count; ++i) {
    setToolHome(i, getTool(i)->getPosition());
    setToolRestScale(i, getTool(i)->getScaleX());
  }
}

void GamePlaySceneManicure::sendHome(int tool) {
  letGoOfTool(tool);
  resetPosition(getTool(tool), getToolHome(tool));
}

bool GamePlaySceneManicure::startHand() {
  acceptTap();
  handButton->stopAllActions();
  setStep(Step::Soap);
  getPanelTimeline(Hand)->play("enter", false);
  runChain({{1.4, [this] {
               playEffect("manicure/s-soap.mp3");
               storeHomes(Soap, 3);
               getPanelTimeline(HandArrows)->play("arrow0", true);
               enableTouch();
             }}});
  // The tap on the hand button is left to the layers below.
  return false;
}

// Three chains start together. A cue's wait runs from the cue before it, so the water sounds from
// 1 to 6.666 seconds; the prompt and touch come at 7.6, and the hand's layers begin to cross over
// at 1.
bool GamePlaySceneManicure::shower() {
  acceptTap();
  setStep(Step::Towel);
  subStep += 1;
  getPanelTimeline(Hand)->play("work0", false);
  runChain({
      {1, [this] { playEffect("manicure/shower.mp3", true); }},
      {5.666, [this] { stopAllEffect(); }},
  });
  runChain({{7.6, [this] {
               playEffect("manicure/s-towel.mp3");
               getPanelTimeline(HandArrows)->play("arrow1", true);
               enableTouch();
             }}});
  runChain({{1, [this] {
               // Layer 0 is what the soap rubbed on and layer 1 is what the towel will rub off, so
               // this fade hands over from one drag to the next.
               if (handLayers[0] != nullptr) handLayers[0]->runAction(gv::FadeOut::create(7));
               if (handLayers[1] != nullptr) handLayers[1]->runAction(gv::FadeIn::create(7));
             }}});
  return true;
}

bool GamePlaySceneManicure::cutHandNails() {
  acceptTap();
  setStep(Step::HandRemover);
  subStep += 1;
  getPanelTimeline(Hand)->play("work2", false);
  std::vector<Cue> cuts;
  // The waits add up: the cuts sound at 1, 2.233, 3.233, 4.233 and 5.233 seconds, all before the
  // work animation gives way at 6.333.
  for (double wait : {1.0, 1.233, 1.0, 1.0, 1.0})
    cuts.push_back({wait, [this] { playEffect("manicure/nail-cut.mp3"); }});
  runChain(cuts);
  runChain({
      {6.333,
       [this] {
         getPanelTimeline(Hand)->play("idle3Pre", false);
         playEffect("manicure/drop-sound.mp3", true);
       }},
      {6.333,
       [this] {
         stopAllEffect();
         // The remover's home was stored in dried already, but two more animations have played
         // since, so it is read again where the tool now stands.
         storeHomes(HandRemover, 1);
         getPanelTimeline(HandArrows)->play("arrow2", true);
         enableTouch();
         playEffect("manicure/s-remove-nail-paint.mp3");
       }},
  });
  return true;
}

bool GamePlaySceneManicure::startFoot() {
  acceptTap();
  setStep(Step::FootCutter);
  sceneTimeline->play("exit", false);
  getPanelTimeline(Foot)->play("enter", false);
  runChain({{1.866, [this] {
               storeHomes(FootCutter, 3);
               getPanelTimeline(Foot)->play("idle0", true);
               enableTouch();
               playEffect("manicure/s-nail-cutter.mp3");
             }}});
  return true;
}

bool GamePlaySceneManicure::cutToeNails() {
  acceptTap();
  setStep(Step::FootRemover);
  subStep += 1;
  playEffect("manicure/nail-cut.mp3", true);
  getPanelTimeline(Foot)->play("work0", false);
  runChain({
      {6.333,
       [this] {
         stopAllEffect();
         getPanelTimeline(Foot)->play("idle1Pre", false);
         playEffect("manicure/drop-sound.mp3", true);
       }},
      {6.333,
       [this] {
         // The looping drop sound has to stop before the prompt below is played, or the prompt
         // would be cut off with it.
         stopAllEffect();
         storeHomes(FootRemover, 1);
         getPanelTimeline(FootArrows)->play("arrow0", true);
         enableTouch();
         playEffect("manicure/s-remove-nail-paint.mp3");
       }},
  });
  return true;
}

void GamePlaySceneManicure::onToolMoved(int tool, gv::Vec2 p) {
  const Drag* drag = currentDrag();
  if (drag == nullptr || tool != subStep) return;
  if (!getTool(tool)->getBoundingBox().intersectsRect(drag->area)) return;
  if (drag->step == Step::Soap && soapBubbles != nullptr) {
    // The touch point is in this scene's space while a node's position counts in its parent's, so
    // it is converted through world space.
    soapBubbles->setPosition(soapBubbles->getParent()->convertToNodeSpace(convertToWorldSpace(p)));
    // Restarting on each move would keep throwing away the bubbles already out.
    if (!soapBubbles->isActive()) soapBubbles->resetSystem();
  }
  rubStep(*drag);
}

// Runs for each move over the area. The rub object lasts for one move and progress lives in the
// sprites' opacity, so a tool dropped halfway can carry on later. One layer decides for the set:
// with the hand brush, layers 3 to kHandLayers - 1 are rubbed and the step ends when layer 3
// reaches kOnAt.
void GamePlaySceneManicure::rubStep(const Drag& drag) {
  const bool on = drag.way == OpacityRub::Way::On;
  OpacityRub rub(drag.way, on ? kOnAt : kOffAt);
  const std::span<gv::Sprite* const> layers = layersOf(drag.layers);
  for (int i = drag.first; i < drag.last; ++i) rub.add(layers[size_t(i)], drag.area);
  gv::Sprite* deciding = layers[size_t(drag.deciding)];
  const OpacityRub::Move moved = rub.move(getTool(subStep)->getBoundingBox());
  // A layer the scene file lacks (already logged) leaves the decision to the others.
  const bool done = deciding == nullptr ? moved.passed
                    : on                ? deciding->getOpacity() >= kOnAt
                                        : deciding->getOpacity() <= kOffAt;
  if (!done) return;
  rub.finish();
  stopAllEffect();
  // Must come before the handler, which raises subStep: afterwards this would send home the next
  // tool instead.
  sendHome(subStep);
  (this->*drag.done)();
}

std::span<gv::Sprite* const> GamePlaySceneManicure::layersOf(Layers set) const {
  switch (set) {
    case Layers::Hand:
      return handLayers;
    case Layers::OldToePolish:
      return oldToePolish;
    case Layers::ToePolish:
      return toePolish;
  }
  // rubStep indexes the result unchecked, so a new set of layers needs its own case above.
  return {};
}

void GamePlaySceneManicure::soaped() {
  if (soapBubbles != nullptr) soapBubbles->stopSystem();
  closeTaskInput();
  // The cue fires after the lines below it have run, so step and subStep already point at the
  // shower when touch opens.
  runChain({{0.5, [this] {
               playEffect("s-shower.mp3");
               getPanelTimeline(Hand)->play("idle0", true);
               enableTouch();
             }}});
  setStep(Step::Shower);
  subStep += 1;
  itemIndex += 1;
}

void GamePlaySceneManicure::dried() {
  closeTaskInput();
  runChain({
      {0.5, [this] { getPanelTimeline(Hand)->play("enter2", false); }},
      {1.85,
       [this] {
         storeHomes(HandCutter, 3);
         getPanelTimeline(Hand)->play("idle2", true);
         enableTouch();
         playEffect("s-nail-cutter.mp3");
       }},
  });
  setStep(Step::HandCutter);
  subStep += 1;
  itemIndex += 1;
}

void GamePlaySceneManicure::polishRemoved() {
  // Input stays open: the brush can be taken at once.
  const bool hand = currentStep<Step>() == Step::HandRemover;
  // Serves both panels, so the step is read above before setStep replaces it. The arrow goes from
  // 2 to 3 on the hand and from 0 to 1 on the foot.
  setStep(hand ? Step::HandBrush : Step::FootBrush);
  subStep += 1;
  itemIndex += 1;
  getPanelTimeline(hand ? HandArrows : FootArrows)->play(numbered("arrow", itemIndex), false);
  playEffect("s-apply-this-colour.mp3");
}

void GamePlaySceneManicure::handPainted() {
  closeTaskInput();
  // Raised here because onToolDropped ignores a tool that is no longer in turn.
  if (gv::Node* bottle = getBottle(Hand, true)) bottle->setLocalZOrder(kBottleAbove);
  runChain({
      {0.5, [this] { getPanelTimeline(Hand)->play("exit", false); }},
      {0.7,
       [this] {
         if (footButton != nullptr) shakeNode(footButton, 0, 10, 0.5f);
         enableTouch();
       }},
  });
  setStep(Step::FootButton);
  // The foot's arrows count from 0 again, while subStep runs on from 5 to 6, the foot cutter.
  itemIndex = 0;
  subStep += 1;
}

void GamePlaySceneManicure::footPainted() {
  closeTaskInput();
  if (gv::Node* bottle = getBottle(Foot, true)) bottle->setLocalZOrder(kBottleAbove);
  runChain({{0.5, [this] {
               getPanelTimeline(Foot)->play("exit", false);
               showStoryPage();
             }}});
  setStep(Step::Finished);
  itemIndex = 0;
  subStep += 1;
}

void GamePlaySceneManicure::onToolDropped(int tool) {
  // The frame has sent the tool home and stopped the sounds; the opacity reached stays.
  if (tool != subStep) return;
  if (soapBubbles != nullptr) soapBubbles->stopSystem();
  const int arrows = onFootPanel() ? FootArrows : HandArrows;
  // Brings back the arrow that pickUp stopped, as the same tool is still needed.
  getPanelTimeline(arrows)->play(numbered("arrow", itemIndex), true);
  if (step == int(Step::HandBrush) || step == int(Step::FootBrush)) {
    if (gv::Node* bottle = getBottle(onFootPanel() ? Foot : Hand, true))
      bottle->setLocalZOrder(kBottleAbove);
  }
}
