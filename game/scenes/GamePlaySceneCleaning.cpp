/*
 * Plays a level in fixed order: webs, stain and dust are rubbed away with held tools, then two
 * sets of four chairs, three vases and a menu card are tapped. `step` says which task is on, while
 * `subStep` counts on through the cleaning tools and the chairs and serves as the tool index. Each
 * finished task moves these on at once and then runs a chain of timelines that opens touch again
 * at its end. The held tools come back through the frame's moved and dropped calls.
 */
#include "scenes/GamePlaySceneCleaning.h"

#include "gv/action/MoveTo.h"
#include "gv/node/Node.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/timeline/Timeline.h"

namespace {

constexpr float kVoiceDelay = 0.8333f;
constexpr int kChairsPerSet = 4;
constexpr int kVases = 3;

// The tools' looping sounds while held, by task (webs, stain, dust).
constexpr const char* kToolSounds[] = {"cleaning/spider-cleaning.mp3", "cleaning/water-clean.mp3",
                                       "cleaning/dust-clean.mp3"};
// Where each set of chairs starts in the tools, and the group that shows it.
constexpr int kSetFirstTool[] = {GamePlaySceneCleaning::FirstChair,
                                 GamePlaySceneCleaning::SecondSetChair};
constexpr int kSetGroup[] = {3, 4};

}  // namespace

// The scene number must have a profile, because the result is dereferenced at once.
GamePlaySceneCleaning::GamePlaySceneCleaning() : Screen(*findSceneProfile(kSceneNumber)) {}

GamePlaySceneCleaning::~GamePlaySceneCleaning() = default;

void GamePlaySceneCleaning::findSceneNodes() {
  getPanelTimeline(7)->play("idle", true);  // the lamp

  // The slots follow the tool constants, and the loop below hands them over in that order.
  // Changing the order would make getTool(subStep) return the wrong node.
  gv::Node* found[kToolCount] = {};
  findNumbered(std::span(found).subspan(Brush, 3), "btn", 0, getPanel(1));
  findNumbered(std::span(found).subspan(FirstChair, kChairsPerSet), "chair", 0, getPanel(3));
  findNumbered(std::span(found).subspan(SecondSetChair, kChairsPerSet), "chair", 0, getPanel(4));
  findNumbered(std::span(found).subspan(FirstVase, kVases), "flower", 0);
  for (gv::Node* tool : found) addTool(tool);

  findNumbered(dirt, "fixed", 0);
  for (int i = 0; i < 2; ++i) {
    particles[i] = dynamic_cast<gv::ParticleSystem*>(findNode(numbered("dustP", i)));
    // Kept silent until a tool is over its dirt; onToolMoved starts them.
    if (particles[i] != nullptr) particles[i]->stopSystem();
  }
  webs.add(dirt[Web0], dirt[Web0], kWebStop);
  webs.add(dirt[Web1], dirt[Web1], kWebStop);
  stain.add(dirt[Stain], dirt[Stain], kStainStop);
  // As written, the duster is tested against the stain's box, not the dust's.
  dust.add(dirt[Dust], dirt[Stain], kDustStop);
}

void GamePlaySceneCleaning::playIntro() {
  std::vector<Cue> bride = characterArrival(0, 0, true, "cleaning/s-dust-clean.mp3");
  // Comes after the bride's arrival cues, so touch opens only once she has arrived.
  bride.push_back({0, [this] {
                     sceneTimeline->play("enter", true);
                     enableTouch();
                     startRandomExpressions();
                   }});
  runChain(bride);
}

bool GamePlaySceneCleaning::onTaskTouch(gv::Vec2 p) {
  const Step now = currentStep<Step>();
  switch (now) {
    case Step::TapAnywhere:
      if (hits(sceneRoot, p)) {
        start();
        return true;
      }
      break;
    case Step::Webs:
    case Step::Stain:
    case Step::Dust:
      // Counts on the step values: Webs must be 1 so that step - 1 gives tool 0, the brush,
      // followed by the sponge and the duster.
      if (hits(getTool(step - 1), p)) {
        pickUp();
        return true;
      }
      break;
    case Step::ChairsOne:
    case Step::ChairsTwo:
      tapSparkle->stopSystem();
      // `subStep` was raised once for each of the three cleaning tools, so it is 3 at the first
      // chair and 7 at the first of the second set; the chair constants must match.
      if (hits(getTool(subStep), p)) placeChair(now == Step::ChairsOne ? 0 : 1);
      return true;  // a miss does nothing
    case Step::Vase0:
    case Step::Vase1:
    case Step::Vase2:
      // Vases are counted by `step`, not `subStep`: at Vase1 this gives FirstVase + 1.
      if (hits(getTool(FirstVase + step - int(Step::Vase0)), p)) {
        setVase();
        return true;
      }
      break;
    case Step::MenuCard:
      if (hits(findNode("btn4"), p)) {
        openMenuCard();
        return true;
      }
      break;
  }
  // Reached by a miss in the steps that leave the switch with a break; the chair steps return
  // before it.
  wrongTap();
  return true;
}

void GamePlaySceneCleaning::start() {
  acceptTap();
  subStep = 0;
  setStep(Step::Webs);
  sceneTimeline->play("enter", false);
  getPanelTimeline(0)->play("enter", false);
  playEffect("jump_0.mp3");
  playEffectWithDelay("cleaning/s-popup.mp3", kVoiceDelay, this);
  runChain({
      {4.6,
       [this] {
         getPanelTimeline(1)->play("enter", false);
         playEffect("move_sound.mp3");
         playEffectWithDelay("move_sound.mp3", 0.1666f, this);
         playEffectWithDelay("move_sound.mp3", 0.3333f, this);
       }},
      {0.9,
       [this] {
         playEffect("whooshOut.mp3");
         const Character& bride = getCharacter(0);
         // Moves her aside to x 1040 at her home height; setVase brings her back.
         if (bride.node != nullptr)
           bride.node->runAction(gv::MoveTo::create(0.5, {1040, bride.home.y}));
         // Homes are recorded 5.5 s after the tap (4.6 + 0.9), when the tools' entrance has been
         // played. Read earlier, they would be the positions before the entrance, and a dropped
         // tool would go back there.
         for (int i : {Brush, Sponge, Duster}) setToolHome(i, getTool(i)->getPosition());
         getPanelTimeline(2)->play("idle0", true);
         playEffect("cleaning/s-spiders.mp3");
         enableTouch();
       }},
  });
}

void GamePlaySceneCleaning::pickUp() {
  // The hint for this tool, "idle0" to "idle2", must not keep running while the tool is in the
  // hand; the drop or the next task starts one again.
  stopHintAtEnd(getPanelTimeline(2), numbered("idle", subStep));
  pickUpTool(subStep, kHeldScale);
  playEffect(kToolSounds[subStep], true);
}

void GamePlaySceneCleaning::onToolMoved(int tool, gv::Vec2 p) {
  // Moves of a tool other than the current one are ignored, so only the right tool cleans.
  if (tool != subStep) return;
  const gv::Rect box = getTool(tool)->getBoundingBox();
  switch (currentStep<Step>()) {
    case Step::Webs:
      if (webs.move(box).passed) websDone();
      break;
    case Step::Stain: {
      // The particles follow the finger at a fixed offset, whether or not the sponge is over the
      // stain.
      if (particles[0] != nullptr) particles[0]->setPosition(p.x - 4, p.y - 92);
      const OpacityRub::Move move = stain.move(box);
      // Restarted only when inactive; a reset on each move would begin the effect again and again
      // during one rub.
      if (move.over && particles[0] != nullptr && !particles[0]->isActive())
        particles[0]->resetSystem();
      if (move.passed) stainDone();
      break;
    }
    case Step::Dust: {
      if (particles[1] != nullptr) particles[1]->setPosition(p.x + 25, p.y - 52);
      const OpacityRub::Move move = dust.move(box);
      if (move.over && particles[1] != nullptr && !particles[1]->isActive())
        particles[1]->resetSystem();
      if (move.passed) dustDone();
      break;
    }
    default:
      break;
  }
}

void GamePlaySceneCleaning::setArrowVisible(int arrow, bool visible) {
  // Does nothing when the scene has no such arrow.
  if (gv::Node* node = findNode(numbered("arrow", arrow), getPanel(2))) node->setVisible(visible);
}

// Each completion sends the tool home first and then scales it back (the frame's
// completeTool), so the scale is not lost to resetPosition, which stops the node's actions.
void GamePlaySceneCleaning::websDone() {
  tapSparkle->stopSystem();
  completeTool(subStep);
  webs.finish();
  setArrowVisible(1, true);
  setArrowVisible(2, true);
  subStep += 1;
  // Moves on to Stain before the chain runs, so the wait of 0.5 s already belongs to the next
  // task.
  step += 1;
  runChain({{0.5, [this] {
               enableTouch();
               getPanelTimeline(2)->play("idle1", true);
               playEffect("cleaning/s-water-clean.mp3");
             }}});
}

void GamePlaySceneCleaning::stainDone() {
  tapSparkle->stopSystem();
  if (particles[0] != nullptr) particles[0]->stopSystem();
  completeTool(subStep);
  stain.finish();
  subStep += 1;
  step += 1;
  runChain({{0.5, [this] {
               enableTouch();
               // `subStep` is read when the cue runs, after it was raised to 2, so this plays
               // "idle2", the duster's hint.
               getPanelTimeline(2)->play(numbered("idle", subStep), true);
               playEffect("cleaning/s-dust-clean.mp3");
             }}});
}

void GamePlaySceneCleaning::dustDone() {
  tapSparkle->stopSystem();
  if (particles[1] != nullptr) particles[1]->stopSystem();
  completeTool(subStep);
  dust.finish();
  subStep += 1;
  setStep(Step::ChairsOne);
  // The tools leave after 0.5 s, the first chairs enter at 0.7 s, and touch opens at 2.4 s, once
  // the chairs are in place.
  runChain({
      {0.5,
       [this] {
         playEffect("move_sound.mp3");
         getPanelTimeline(1)->play("exit", false);
       }},
      {0.2,
       [this] {
         playEffect("jump_0.mp3");
         getPanelTimeline(3)->play("enter", false);
         // Four sounds 0.1 s apart, one for each chair of the set.
         for (float at : {1.0f, 1.1f, 1.2f, 1.3f}) playEffectWithDelay("move_sound.mp3", at, this);
       }},
      {1.7,
       [this] {
         getPanelTimeline(3)->play("idle0", true);
         enableTouch();
       }},
  });
}

bool GamePlaySceneCleaning::dropTarget(int tool, gv::Vec2& /*where*/) const {
  // As written: with both webs nearly clean the brush stays where it was let go.
  return !(tool == Brush && currentStep<Step>() == Step::Webs && webs.allBelow(kWebsNearlyClean));
}

void GamePlaySceneCleaning::onToolDropped(int tool) {
  // The frame has shrunk the tool back, sent it home (unless dropTarget kept it) and
  // stopped the tool's sound.
  switch (currentStep<Step>()) {
    case Step::Webs:
      // Uses the same threshold as dropTarget: a brush that stays where it was let go gets no new
      // hint, and the arrows keep their state.
      if (tool != Brush || webs.allBelow(kWebsNearlyClean)) return;
      // Each web has its own arrow, web 0 arrow 1 and web 1 arrow 2, so an arrow goes as soon as
      // its own web is faint enough.
      if (webs.opacity(0) < kWebArrowGone) setArrowVisible(1, false);
      if (webs.opacity(1) < kWebArrowGone) setArrowVisible(2, false);
      runChain({{0.5, [this] { getPanelTimeline(2)->play("idle0", true); }}});
      break;
    case Step::Stain:
      // The particles would go on without the tool if they were not stopped at the drop.
      if (particles[0] != nullptr) particles[0]->stopSystem();
      runChain({{0.5, [this] { getPanelTimeline(2)->play(numbered("idle", subStep), true); }}});
      break;
    case Step::Dust:
      if (particles[1] != nullptr) particles[1]->stopSystem();
      getPanelTimeline(2)->play(numbered("idle", subStep), true);
      break;
    default:
      break;
  }
}

// Places the chair `subStep` points to and brings on the next chair, the next set or the vases.
// `set` is 0 or 1 and selects the first tool index and the furniture group.
void GamePlaySceneCleaning::placeChair(int set) {
  const int first = kSetFirstTool[set];
  gv::Timeline* furniture = getPanelTimeline(kSetGroup[set]);
  acceptTap();
  // Turns the running index into a chair number within the set: in the second set, subStep 9 minus
  // 7 plays "placed2".
  furniture->play(numbered("placed", subStep - first), false);
  subStep += 1;
  // After the first set's third chair `subStep` is 6, below 3 + 4, so one more chair gets its
  // hint; after the fourth it is 7 and the set is done.
  if (subStep < first + kChairsPerSet) {
    runChain({{1, [this, furniture, first] {
                 enableTouch();
                 furniture->play(numbered("idle", subStep - first), true);
               }}});
    return;
  }
  // This opening is common to both sets; the branches below add what follows it.
  std::vector<Cue> after = {
      {1,
       [this, furniture] {
         furniture->play("exit", false);
         playEffectWithDelay("success_2.mp3", 0.66f, this);
       }},
  };
  if (set == 0) {
    // The step changes now, but the next set can be tapped only when the chain ends, 1 + 3 + 1.7 =
    // 5.7 s later.
    setStep(Step::ChairsTwo);
    after.push_back({3, [this] {
                       playEffect("jump_0.mp3");
                       getPanelTimeline(4)->play("enter", false);
                       for (float at : {1.0f, 1.1f, 1.2f, 1.3f})
                         playEffectWithDelay("move_sound.mp3", at, this);
                     }});
    after.push_back({1.7, [this] {
                       getPanelTimeline(4)->play("idle0", true);
                       enableTouch();
                     }});
  } else {
    // After the second set the first vase takes over, with touch open 4.9 s later (1 + 3 + 0.9).
    setStep(Step::Vase0);
    after.push_back({3, [this] {
                       sceneTimeline->play("f0Enter", false);
                       playEffect("move_sound.mp3");
                     }});
    after.push_back({0.9, [this] {
                       sceneTimeline->play("f0Idle", true);
                       enableTouch();
                     }});
  }
  runChain(after);
}

void GamePlaySceneCleaning::setVase() {
  closeTaskInput();
  playEffect("jump_1.mp3");
  // Must come before `step` is raised: tapping vase 1 plays "f1Exit", and the chain below then
  // plays "f2Enter" and "f2Idle".
  sceneTimeline->play(numbered("f", step - int(Step::Vase0), "Exit"), false);
  step += 1;
  // Raising the step from the last vase gives MenuCard, which skips the next-vase chain and leads
  // to the bride's return.
  if (currentStep<Step>() != Step::MenuCard) {
    const int vase = step - int(Step::Vase0);
    runChain({
        {0.9, [this, vase] { sceneTimeline->play(numbered("f", vase, "Enter"), false); }},
        {0.9,
         [this, vase] {
           sceneTimeline->play(numbered("f", vase, "Idle"), true);
           enableTouch();
         }},
    });
    return;
  }
  // The bride comes back; the menu card's pop-up enters as she settles into her idle.
  std::vector<Cue> afterArrival = {
      {0, [this] { getPanelTimeline(5)->play("enter", false); }},
      {4.6667,
       [this] {
         playEffect("cleaning/s-popup-2.mp3");
         sceneTimeline->play("menuEnter", false);
       }},
      {0.5,
       [this] {
         sceneTimeline->play("menuIdle", true);
         enableTouch();
       }},
  };
  // Joins both lists into one chain, so the menu card's delays count from the end of her arrival.
  runChain(followedBy(characterArrival(0, 0, true), std::move(afterArrival)));
}

void GamePlaySceneCleaning::openMenuCard() {
  acceptTap();
  sceneTimeline->play("menuExit", false);
  playEffectWithDelay("cleaning/s-see-the-menu-card.mp3", 0.666f, this);
  // The voice line starts at 0.666 s, and the page waits until 5.7 s after the tap.
  runChain({{5.7, [this] { showStoryPage(); }}});  // `step` stays at the menu card
}
