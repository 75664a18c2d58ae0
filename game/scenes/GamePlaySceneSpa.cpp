/*
 * Plays the face treatment as a chain of steps, with `step` naming the awaited action and subStep
 * the tool or sub-task in use. onTaskTouch matches a tap to the current step; taps run a handler
 * directly, while the mask and towel are picked up and judged in onToolMoved. A handler typically
 * shuts task input, advances both counters at once, then starts timelines and timed cues, the last
 * of which opens input again. The counters must move together, because pickUp and the rub handlers
 * use subStep as a tool index.
 */
#include "scenes/GamePlaySceneSpa.h"

#include "gv/action/FadeTo.h"
#include "gv/action/Sequence.h"
#include "gv/action/Wait.h"
#include "gv/node/Node.h"
#include "gv/node/Sprite.h"
#include "gv/timeline/Timeline.h"

namespace {

constexpr float kVoiceDelay = 0.8333f;
constexpr const char* kFacePath = "full/lower/upper/face";

}  // namespace

// The close-up sub-tasks: k is `subStep` before the tap.
const GamePlaySceneSpa::CloseUpTask GamePlaySceneSpa::kCloseUpTasksTable[kCloseUpTasks] = {
    {3.34, "spa/hair-plug.mp3", false, {1, 1.233}},                 // k 0: hair tool
    {7.4, "spa/hair-plug.mp3", false, {0.833, 1.5, 2, 1.5}},        // k 1: hair tool
    {6.9, "spa/drop-sound.mp3", true, {1, 4.84}},                   // k 2: drops
    {6.2, "spa/drop-sound.mp3", true, {0.66, 4.733}},               // k 3: drops
    {4.1, "spa/pimple-remove.mp3", false, {0.8333, 1.233, 1.233}},  // k 4: pimple tool
    {4.1, "spa/pimple-remove.mp3", false, {0.233, 1.233, 1.233}},   // k 5: pimple tool
};

// Needs a profile row for kSceneNumber, as the lookup's result is dereferenced at once.
GamePlaySceneSpa::GamePlaySceneSpa() : Screen(*findSceneProfile(kSceneNumber)) {}

GamePlaySceneSpa::~GamePlaySceneSpa() = default;

void GamePlaySceneSpa::findSceneNodes() {
  gv::Node* clock = findNode("clock");
  makeClockLive(findNode("needleSecond", clock), findNode("needleMinute", clock),
                findNode("needleHour", clock));
  gv::Node* treatment[kTreatmentTools] = {};
  gv::Node* closeUp[kCloseUpTools] = {};
  findNumbered(treatment, "btn", 0, getPanel(Treatment));
  findNumbered(closeUp, "btn", 0, getPanel(CloseUp));
  // The order of these two loops sets the tool indices: the close-up panel's button 1 becomes 5 +
  // 1 = 6, DropsTool. addTool gives a missing button an index as well, so later ones do not shift.
  for (gv::Node* tool : treatment) addTool(tool);
  for (gv::Node* tool : closeUp) addTool(tool);

  gv::Node* face = findNode(std::string("girl1/") + kFacePath);
  // The cast leaves null for a node that is missing or is not a sprite, so code that uses a layer
  // directly must check it first.
  for (int i = 0; i < 3; ++i)
    faceLayers[i] = dynamic_cast<gv::Sprite*>(findNode(numbered("faceMask", i), face));
  gv::Node* eyesFront = findNode("eyesFront", face);
  for (int i = 0; i < 2; ++i)
    slices[i] = dynamic_cast<gv::Sprite*>(findNode(numbered("lemon", i), eyesFront));
  maskRub.add(faceLayers[0], kFaceRect);
  towelRub.add(faceLayers[2], kFaceRect);
}

void GamePlaySceneSpa::playIntro() {
  playEffect("spa/s-start.mp3");
  // Cue waits add up: arrival takes 0 + 0.5 + 3.5, then 0 and 1.5 are appended, so the first tap
  // is accepted 5.5 seconds after the intro begins.
  std::vector<Cue> bride = characterArrival(0, 0, true);
  bride.push_back({0, [this] { sceneTimeline->play("enter", true); }});  // the start hint
  bride.push_back({1.5, [this] {
                     enableTouch();
                     startRandomExpressions();
                   }});
  runChain(bride);
}

bool GamePlaySceneSpa::onTaskTouch(gv::Vec2 p) {
  const Step now = currentStep<Step>();
  if (now == Step::Start && hits(sceneRoot, p)) {
    start();
    return false;
  }
  // Either the tool button or the panel's "mask" node starts the rub; both lead to the same tool,
  // index 0.
  if (now == Step::Mask &&
      (hits(getTool(MaskTool), p) || hits(findNode("mask", getPanel(Treatment)), p))) {
    pickUp("idle0", "spa/mask-rub.mp3");
    return true;
  }
  if (hits(getTool(ShowerTool), p) && now == Step::Shower) {
    shower();
    return true;
  }
  if (now == Step::Towel && hits(getTool(TowelTool), p)) {
    pickUp("idle2", "spa/towel.mp3");
    return true;
  }
  if (hits(getTool(SlicesTool), p) && now == Step::OrangeSlices) {
    orangeSlices();
    return true;
  }
  if (hits(getTool(SteamerTool), p) && now == Step::Steamer) {
    steamer();
    return true;
  }
  if ((hits(getTool(HairTool), p) && now == Step::HairRemoval) ||
      (hits(getTool(DropsTool), p) && now == Step::Drops) ||
      (hits(getTool(PimpleTool), p) && now == Step::Pimples)) {
    closeUpTask();
    return false;
  }
  // Whatever matched no branch ends here, including the right tool at the wrong step.
  wrongTap();
  return true;
}

void GamePlaySceneSpa::start() {
  acceptTap();
  sceneTimeline->play("enter", false);
  setStep(Step::Mask);
  getPanelTimeline(Popup)->play("enter", false);
  playEffect("jump_0.mp3");
  playEffectWithDelay("spa/s-popup.mp3", kVoiceDelay, this);
  runChain({
      {4.66,
       [this] {
         sceneTimeline->play("enter1", false);
         getPanelTimeline(Treatment)->play("enter", false);
       }},
      {0.9,
       [this] {
         playEffect("spa/s-mask.mp3");
         // addTool noted the positions before the panel's enter animation ran. The homes are taken
         // again here, before input opens, so that a dropped tool returns to where the player saw
         // it.
         for (int i : {MaskTool, ShowerTool, TowelTool}) setToolHome(i, getTool(i)->getPosition());
         getPanelTimeline(Arrows)->play("idle0", true);
         enableTouch();
       }},
  });
}

void GamePlaySceneSpa::pickUp(const std::string& hint, const std::string& rubSound) {
  stopHintAtEnd(getPanelTimeline(Arrows), hint);
  // subStep is the tool's index here: 0 for the mask, 2 for the towel.
  pickUpTool(subStep, getTool(subStep)->getScaleX());  // raised, not scaled
  playEffect(rubSound, true);
}

void GamePlaySceneSpa::onToolMoved(int tool, gv::Vec2 /*p*/) {
  // Only the tool of the current step may count as rubbing.
  if (tool != subStep) return;
  const gv::Rect box = getTool(tool)->getBoundingBox();
  // The tool's box does the rubbing, not the finger's point. When the mask passes, maskDone has
  // already set Step::Shower, so the towel test below fails in the same call.
  if (currentStep<Step>() == Step::Mask && maskRub.move(box).passed) maskDone();
  if (currentStep<Step>() == Step::Towel && towelRub.move(box).passed) towelDone();
}

void GamePlaySceneSpa::maskDone() {
  maskRub.finish();
  // Must come before subStep moves on, since it names the tool to send home, and before
  // enableTouch, since it shuts the gate itself.
  completeTool(subStep);
  enableTouch();  // the gate stays open between the rub's end and the shower prompt
  setStep(Step::Shower);
  subStep += 1;
  runChain({{0.5, [this] {
               playEffect("spa/s-shower.mp3");
               getPanelTimeline(Treatment)->play("idle0", true);
             }}});
}

void GamePlaySceneSpa::towelDone() {
  towelRub.finish();
  completeTool(subStep);  // closes task input
  setStep(Step::OrangeSlices);
  subStep += 1;
  // Input stays shut for 0.5 + 1.9 = 2.4 seconds, while the panel changes.
  runChain({
      {0.5,
       [this] {
         for (int i = 0; i < 3; ++i) playEffect("move_sound.mp3");
         getPanelTimeline(Treatment)->play("enter2", false);
         playEffectWithDelay("move_sound.mp3", 1, this);
         playEffectWithDelay("move_sound.mp3", 1.1f, this);
       }},
      {1.9,
       [this] {
         playEffect("spa/s-apply-oranges.mp3");
         getPanelTimeline(Treatment)->play("idle1", true);
         enableTouch();
       }},
  });
}

void GamePlaySceneSpa::onToolDropped(int /*tool*/) {
  // The frame sent the tool home and stopped the rub sound; the opacity reached stays.
  getPanelTimeline(Arrows)->play(currentStep<Step>() == Step::Mask ? "idle0" : "idle2", true);
}

void GamePlaySceneSpa::shower() {
  acceptTap();
  subStep += 1;
  setStep(Step::Towel);
  getPanelTimeline(Treatment)->play("work0", false);
  runChain({
      {0.66, [this] { playEffect("spa/shower.mp3", true); }},
      {5.2, [this] { stopAllEffect(); }},
  });
  // Runs beside the sound chain above, not after it: the water stops at 0.66 + 5.2 = 5.86 seconds
  // and input opens at 6.7.
  runChain({{6.7, [this] {
               playEffect("spa/s-towel.mp3");
               getPanelTimeline(Arrows)->play("idle2", true);
               enableTouch();
             }}});
  // Layer 0, the mask, fades away while layer 2 fades in for the towel to rub off. Both end at 0.7
  // + 5 = 5.7 seconds, before the towel can be picked up.
  if (faceLayers[0] != nullptr)
    faceLayers[0]->runAction(gv::Sequence::create({gv::Wait::create(0.7), gv::FadeOut::create(5)}));
  if (faceLayers[2] != nullptr)
    faceLayers[2]->runAction(gv::Sequence::create({gv::Wait::create(0.7), gv::FadeIn::create(5)}));
}

void GamePlaySceneSpa::orangeSlices() {
  acceptTap();
  subStep += 1;
  setStep(Step::Steamer);
  getPanelTimeline(Treatment)->play("work1", false);
  auto fadeSlices = [this](bool in) {
    for (gv::Sprite* slice : slices) {
      if (slice == nullptr) continue;
      // The two fades have different types, so one is cast to their common base to give the
      // conditional a single type.
      slice->runAction(in ? static_cast<gv::FiniteTimeAction*>(gv::FadeIn::create(0.15))
                          : gv::FadeOut::create(0.15));
    }
  };
  // The slices appear at 1 second, go at 4.5, and input opens at 5.2.
  runChain({
      {1,
       [this, fadeSlices] {
         fadeSlices(true);
         getPanelTimeline(Treatment)->play("work2", true);
         playEffect("spa/time-clock.mp3", true);
       }},
      {3.5,
       [this, fadeSlices] {
         stopAllEffect();
         fadeSlices(false);
         getPanelTimeline(Treatment)->play("work3", false);
       }},
      {0.7,
       [this] {
         playEffect("spa/s-steam.mp3");
         getPanelTimeline(Treatment)->play("idle2", true);
         enableTouch();
       }},
  });
}

void GamePlaySceneSpa::steamer() {
  acceptTap();
  // From here subStep counts close-up sub-tasks 0 to 5 and is no longer a tool index.
  subStep = 0;
  setStep(Step::HairRemoval);
  getPanelTimeline(Treatment)->play("work4", false);
  runChain({
      {0.66, [this] { playEffect("spa/steamer.mp3", true); }},
      {5.66, [this] { stopAllEffect(); }},
  });
  // The steam sound ends at 0.66 + 5.66 = 6.32 seconds, before the panel leaves at 7; input opens
  // at 10.8.
  runChain({
      {7,
       [this] {
         playEffect("move_sound.mp3");
         getPanelTimeline(Treatment)->play("exit", false);
       }},
      {0.5,
       [this] {
         getPanelTimeline(CloseUp)->play("enter", false);
         for (float at : {0.3f, 0.53f, 0.76f}) playEffectWithDelay("move_sound.mp3", at, this);
       }},
      {3.3,
       [this] {
         playEffect("spa/s-extra-hairs-remove.mp3");
         getPanelTimeline(CloseUp)->play("idle0", true);
         enableTouch();
       }},
  });
}

void GamePlaySceneSpa::closeUpTask() {
  acceptTap();
  const int k = subStep;
  const CloseUpTask& task = kCloseUpTasksTable[k];
  // Advanced at once; the closing cue reads it back as n. Input is shut in between, so no tap can
  // change it before then.
  subStep = k + 1;
  getPanelTimeline(CloseUp)->play(numbered("work", k), false);

  std::vector<Cue> sounds;
  const std::string sound = task.sound;
  for (size_t i = 0; i < task.soundAt.size(); ++i) {
    // In a looping row the second time is the stop. Row k 2 starts its sound at 1 second and stops
    // it at 5.84, ahead of the closing at 6.9.
    if (task.loops && i == 1) {
      sounds.push_back({task.soundAt[i], [this] { stopAllEffect(); }});
    } else {
      sounds.push_back(
          {task.soundAt[i], [this, sound, loops = task.loops] { playEffect(sound, loops); }});
    }
  }
  runChain(sounds);

  runChain({{task.closingDelay, [this] {
               const int n = subStep;
               // After the sixth sub-task input is left shut; the level panel opens it again.
               if (n == kCloseUpTasks) {
                 setStep(Step::Finished);
                 getPanelTimeline(CloseUp)->play("exit", false);
                 runChain({{1.4, [this] {
                              sceneTimeline->play("exit", false);
                              showStoryPage();
                            }}});
                 return;
               }
               if (n == 2) playEffect("s-dark-circles.mp3");  // this name has no folder
               getPanelTimeline(CloseUp)->play(numbered("idle", n), true);
               enableTouch();
               // Two taps make one step: n 2 moves from HairRemoval to Drops and n 4 to Pimples,
               // while n 1, 3 and 5 wait for the same tool again.
               if (n == 2 || n == 4) step += 1;
             }}});
}
