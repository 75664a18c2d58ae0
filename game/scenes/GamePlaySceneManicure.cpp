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

const GamePlaySceneManicure::Drag GamePlaySceneManicure::kDrags[6] = {
    {Step::Soap, "manicure/soap.mp3", kHandRect},
    {Step::Towel, "manicure/towel.mp3", kHandRect},
    {Step::HandRemover, "manicure/polish-remover.mp3", kNailRect},
    {Step::HandBrush, "manicure/paint-brush.mp3", kNailRect},
    {Step::FootRemover, "manicure/polish-remover.mp3", kToeRect},
    {Step::FootBrush, "manicure/paint-brush.mp3", kToeRect},
};

GamePlaySceneManicure::GamePlaySceneManicure() : Screen(*findSceneProfile(kSceneNumber)) {}

GamePlaySceneManicure::~GamePlaySceneManicure() = default;

gv::Node* GamePlaySceneManicure::getBottle(int panel, bool colour) const {
  return bottles[panel == Foot ? 1 : 0][colour ? 1 : 0];
}

void GamePlaySceneManicure::loadSceneTimelines() {
  const char* files[kPanelCount] = {"manicureHand.csb", "manicureHandArrow.csb", "manicureFoot.csb",
                                    "manicureFootArrow.csb"};
  for (int i = 0; i < kPanelCount; ++i) panelTimelines[i] = loadTimeline(files[i]);
}

void GamePlaySceneManicure::findSceneNodes() {
  if (gv::Node* clock = findNode("clock")) {
    makeClockLive(findNode("needleSecond", clock), findNode("needleMinute", clock),
                  findNode("needleHour", clock));
  }
  findNumbered(panels, "ani", 0);
  for (int i = 0; i < kPanelCount; ++i) {
    if (panels[i] != nullptr) panelTimelines[i]->runOn(panels[i]);
  }
  gv::Node* toolNodes[9] = {};
  findNumbered(std::span(toolNodes).subspan(0, 6), "btn", 0, panels[Hand]);
  findNumbered(std::span(toolNodes).subspan(6, 3), "btn", 0, panels[Foot]);
  for (gv::Node* tool : toolNodes) addTool(tool);
  handButton = findNode("btn0");
  footButton = findNode("btn1");

  gv::Node* hand = findNode("popupBg/popupHand", panels[Hand]);
  gv::Node* foot = findNode("popupBg/popupHand", panels[Foot]);
  for (int i = 0; i < kHandLayers; ++i)
    handLayers[i] = dynamic_cast<gv::Sprite*>(findNode(numbered("fixed", i), hand));
  for (int i = 0; i < kToes; ++i) {
    oldToePolish[i] = dynamic_cast<gv::Sprite*>(findNode(numbered("nailFoot", i), foot));
    toePolish[i] = dynamic_cast<gv::Sprite*>(findNode(numbered("fixed", i), foot));
  }
  for (int p : {Hand, Foot}) {
    bottles[p == Foot][0] = findNode("removerBottle", panels[p]);
    bottles[p == Foot][1] = findNode("colorBottle", panels[p]);
  }
  soapBubbles = dynamic_cast<gv::ParticleSystem*>(findNode("soapP", panels[Hand]));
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

const GamePlaySceneManicure::Drag* GamePlaySceneManicure::currentDrag() const {
  for (const Drag& drag : kDrags) {
    if (int(drag.step) == step) return &drag;
  }
  return nullptr;
}

bool GamePlaySceneManicure::onTaskTouch(gv::Vec2 p) {
  const Step now = currentStep<Step>();
  const bool onTool = subStep < 9 && hits(getTool(subStep), p);
  switch (now) {
    case Step::HandButton:
      if (hits(handButton, p)) {
        startHand();
        return false;
      }
      break;
    case Step::Shower:
      if (onTool) {
        shower();
        return true;
      }
      break;
    case Step::HandCutter:
      if (onTool) {
        cutHandNails();
        return true;
      }
      break;
    case Step::FootButton:
      if (hits(footButton, p)) {
        startFoot();
        return true;
      }
      break;
    case Step::FootCutter:
      if (onTool) {
        cutToeNails();
        return true;
      }
      break;
    case Step::Soap:
    case Step::Towel:
      if (onTool) return pickUp(*currentDrag());
      break;
    case Step::HandRemover:
    case Step::HandBrush:
    case Step::FootRemover:
    case Step::FootBrush: {
      // The bottles count as parts of their tools.
      const bool colour = now == Step::HandBrush || now == Step::FootBrush;
      if (onTool || hits(getBottle(onFootPanel() ? Foot : Hand, colour), p))
        return pickUp(*currentDrag());
      break;
    }
    case Step::Finished:
      break;
  }
  wrongTap();
  return true;
}

bool GamePlaySceneManicure::pickUp(const Drag& drag) {
  const int arrows = onFootPanel() ? FootArrows : HandArrows;
  stopHintAtEnd(panelTimelines[arrows], numbered("arrow", itemIndex));
  gv::Node* tool = getTool(subStep);
  pickUpTool(subStep, tool->getScaleX());  // raised, not enlarged
  if (drag.step == Step::HandBrush || drag.step == Step::FootBrush) {
    if (gv::Node* bottle = getBottle(onFootPanel() ? Foot : Hand, true))
      bottle->setLocalZOrder(kBottleBelow);
  }
  playEffect(drag.sound, true);
  return true;
}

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

void GamePlaySceneManicure::startHand() {
  acceptTap();
  handButton->stopAllActions();
  setStep(Step::Soap);
  panelTimelines[Hand]->play("enter", false);
  runChain({{1.4, [this] {
               playEffect("manicure/s-soap.mp3");
               storeHomes(Soap, 3);
               panelTimelines[HandArrows]->play("arrow0", true);
               enableTouch();
             }}});
}

void GamePlaySceneManicure::shower() {
  acceptTap();
  setStep(Step::Towel);
  subStep += 1;
  panelTimelines[Hand]->play("work0", false);
  runChain({
      {1, [this] { playEffect("manicure/shower.mp3", true); }},
      {5.666, [this] { stopAllEffect(); }},
  });
  runChain({{7.6, [this] {
               playEffect("manicure/s-towel.mp3");
               panelTimelines[HandArrows]->play("arrow1", true);
               enableTouch();
             }}});
  runChain({{1, [this] {
               if (handLayers[0] != nullptr) handLayers[0]->runAction(gv::FadeOut::create(7));
               if (handLayers[1] != nullptr) handLayers[1]->runAction(gv::FadeIn::create(7));
             }}});
}

void GamePlaySceneManicure::cutHandNails() {
  acceptTap();
  setStep(Step::HandRemover);
  subStep += 1;
  panelTimelines[Hand]->play("work2", false);
  std::vector<Cue> cuts;
  for (double wait : {1.0, 1.233, 1.0, 1.0, 1.0})
    cuts.push_back({wait, [this] { playEffect("manicure/nail-cut.mp3"); }});
  runChain(cuts);
  runChain({
      {6.333,
       [this] {
         panelTimelines[Hand]->play("idle3Pre", false);
         playEffect("manicure/drop-sound.mp3", true);
       }},
      {6.333,
       [this] {
         stopAllEffect();
         storeHomes(HandRemover, 1);
         panelTimelines[HandArrows]->play("arrow2", true);
         enableTouch();
         playEffect("manicure/s-remove-nail-paint.mp3");
       }},
  });
}

void GamePlaySceneManicure::startFoot() {
  acceptTap();
  setStep(Step::FootCutter);
  sceneTimeline->play("exit", false);
  panelTimelines[Foot]->play("enter", false);
  runChain({{1.866, [this] {
               storeHomes(FootCutter, 3);
               panelTimelines[Foot]->play("idle0", true);
               enableTouch();
               playEffect("manicure/s-nail-cutter.mp3");
             }}});
}

void GamePlaySceneManicure::cutToeNails() {
  acceptTap();
  setStep(Step::FootRemover);
  subStep += 1;
  playEffect("manicure/nail-cut.mp3", true);
  panelTimelines[Foot]->play("work0", false);
  runChain({
      {6.333,
       [this] {
         stopAllEffect();
         panelTimelines[Foot]->play("idle1Pre", false);
         playEffect("manicure/drop-sound.mp3", true);
       }},
      {6.333,
       [this] {
         stopAllEffect();
         storeHomes(FootRemover, 1);
         panelTimelines[FootArrows]->play("arrow0", true);
         enableTouch();
         playEffect("manicure/s-remove-nail-paint.mp3");
       }},
  });
}

void GamePlaySceneManicure::onToolMoved(int tool, gv::Vec2 p) {
  const Drag* drag = currentDrag();
  if (drag == nullptr || tool != subStep) return;
  if (!getTool(tool)->getBoundingBox().intersectsRect(drag->area)) return;
  if (drag->step == Step::Soap && soapBubbles != nullptr) {
    soapBubbles->setPosition(soapBubbles->getParent()->convertToNodeSpace(convertToWorldSpace(p)));
    if (!soapBubbles->isActive()) soapBubbles->resetSystem();
  }
  rubStep(*drag);
}

void GamePlaySceneManicure::rubStep(const Drag& drag) {
  const bool on =
      drag.step == Step::Soap || drag.step == Step::HandBrush || drag.step == Step::FootBrush;
  OpacityRub rub(on ? OpacityRub::Way::On : OpacityRub::Way::Off, on ? kOnAt : kOffAt);
  // Of several layers one decides when the rub is done: the first nail, the fourth toe's
  // old polish, the first toe's new polish.
  gv::Sprite* deciding = nullptr;
  switch (drag.step) {
    case Step::Soap:
      deciding = handLayers[0];
      rub.add(deciding, drag.area);
      break;
    case Step::Towel:
      deciding = handLayers[1];
      rub.add(deciding, drag.area);
      break;
    case Step::HandRemover:
      deciding = handLayers[2];
      rub.add(deciding, drag.area);
      break;
    case Step::HandBrush:
      for (int i = 3; i < kHandLayers; ++i) rub.add(handLayers[i], drag.area);
      deciding = handLayers[3];
      break;
    case Step::FootRemover:
      for (gv::Sprite* layer : oldToePolish) rub.add(layer, drag.area);
      deciding = oldToePolish[3];
      break;
    default:
      for (gv::Sprite* layer : toePolish) rub.add(layer, drag.area);
      deciding = toePolish[0];
      break;
  }
  const OpacityRub::Move moved = rub.move(getTool(subStep)->getBoundingBox());
  // A layer the scene file lacks (already logged) leaves the decision to the others.
  const bool done = deciding == nullptr ? moved.passed
                    : on                ? deciding->getOpacity() >= kOnAt
                                        : deciding->getOpacity() <= kOffAt;
  if (!done) return;
  rub.finish();
  stopAllEffect();
  const int tool = subStep;
  sendHome(tool);
  switch (drag.step) {
    case Step::Soap:
      if (soapBubbles != nullptr) soapBubbles->stopSystem();
      closeTaskInput();
      runChain({{0.5, [this] {
                   playEffect("s-shower.mp3");
                   panelTimelines[Hand]->play("idle0", true);
                   enableTouch();
                 }}});
      setStep(Step::Shower);
      break;
    case Step::Towel:
      closeTaskInput();
      runChain({
          {0.5, [this] { panelTimelines[Hand]->play("enter2", false); }},
          {1.85,
           [this] {
             storeHomes(HandCutter, 3);
             panelTimelines[Hand]->play("idle2", true);
             enableTouch();
             playEffect("s-nail-cutter.mp3");
           }},
      });
      setStep(Step::HandCutter);
      break;
    case Step::HandRemover:
    case Step::FootRemover: {
      // Input stays open: the brush can be taken at once.
      setStep(drag.step == Step::HandRemover ? Step::HandBrush : Step::FootBrush);
      subStep += 1;
      itemIndex += 1;
      const int arrows = drag.step == Step::HandRemover ? HandArrows : FootArrows;
      panelTimelines[arrows]->play(numbered("arrow", itemIndex), false);
      playEffect("s-apply-this-colour.mp3");
      return;
    }
    case Step::HandBrush:
      closeTaskInput();
      if (gv::Node* bottle = getBottle(Hand, true)) bottle->setLocalZOrder(kBottleAbove);
      runChain({
          {0.5, [this] { panelTimelines[Hand]->play("exit", false); }},
          {0.7,
           [this] {
             if (footButton != nullptr) shakeNode(footButton, 0, 10, 0.5f);
             enableTouch();
           }},
      });
      setStep(Step::FootButton);
      itemIndex = 0;
      subStep += 1;
      return;
    default:
      closeTaskInput();
      if (gv::Node* bottle = getBottle(Foot, true)) bottle->setLocalZOrder(kBottleAbove);
      runChain({{0.5, [this] {
                   panelTimelines[Foot]->play("exit", false);
                   showStoryPage();
                 }}});
      setStep(Step::Finished);
      itemIndex = 0;
      subStep += 1;
      return;
  }
  subStep += 1;
  itemIndex += 1;
}

void GamePlaySceneManicure::onToolDropped(int tool) {
  // The frame has sent the tool home and stopped the sounds; the opacity reached stays.
  if (tool != subStep) return;
  if (soapBubbles != nullptr) soapBubbles->stopSystem();
  const int arrows = onFootPanel() ? FootArrows : HandArrows;
  panelTimelines[arrows]->play(numbered("arrow", itemIndex), true);
  if (step == int(Step::HandBrush) || step == int(Step::FootBrush)) {
    if (gv::Node* bottle = getBottle(onFootPanel() ? Foot : Hand, true))
      bottle->setLocalZOrder(kBottleAbove);
  }
}
