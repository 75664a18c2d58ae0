/*
 * Leads through a lunch, a shopping trip and a card to design. onTaskTouch decides by `step` what
 * a touch may hit; during the lunch `step` also tells which treat is next, while `subStep` holds
 * the tool number of the treat or item in play. A dragged tool reports to onToolMoved, which hands
 * it to feed at a mouth or to putInCart at the cart. Both close input, and the timed chains that
 * follow move the state on before they open it again.
 */
#include "scenes/GamePlaySceneInvitation.h"

#include "gv/action/FadeTo.h"
#include "gv/action/MoveTo.h"
#include "gv/action/ScaleTo.h"
#include "gv/action/Sequence.h"
#include "gv/node/Node.h"
#include "gv/node/Sprite.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/timeline/Timeline.h"

namespace {

constexpr int kGirl1 = 0;
constexpr int kGirl2 = 1;
constexpr int kGirl3 = 2;
// Seconds by which a pop-up's voice trails its jump sound.
constexpr float kVoiceDelay = 0.8333f;

}  // namespace

// The treats: each girl's mouth rectangle, bite point, chewing sound and voice.
const GamePlaySceneInvitation::Treat GamePlaySceneInvitation::kTreats[3] = {
    {2,
     kGirl1,
     {108, 495, 46, 46},
     {155, 535},
     "invitation-card-making/eat1.mp3",
     "invitation-card-making/s-cup-cake-1.mp3"},
    {3,
     kGirl3,
     {290, 484, 46, 46},
     {338, 532},
     "invitation-card-making/eat1.mp3",
     "invitation-card-making/s-cup-cake-1.mp3"},
    {4,
     kGirl2,
     {467, 485, 46, 46},
     {515, 533},
     "invitation-card-making/eat3.mp3",
     "invitation-card-making/s-donuts.mp3"},
};

// The fixed return points (not the tools' homes), for `subStep` 2..11.
const gv::Vec2 GamePlaySceneInvitation::kReturnPoints[10] = {
    {127, 246}, {318, 222}, {548, 256}, {541, 691}, {567, 698},
    {620, 560}, {592, 422}, {637, 407}, {558, 339}, {508, 340},
};

GamePlaySceneInvitation::GamePlaySceneInvitation() : Screen(*findSceneProfile(kSceneNumber)) {}

GamePlaySceneInvitation::~GamePlaySceneInvitation() = default;

void GamePlaySceneInvitation::findSceneNodes() {
  getPanelTimeline(Drapes)->play("idle", true);

  // Gathers the tools by tool number: two buttons, three treats, seven shop items, then the part
  // buttons. The loop below adds them in that order, so an index here becomes the number that
  // getTool takes.
  gv::Node* found[kToolCount] = {};
  findNumbered(std::span(found).subspan(StartButton, 2), "btn", 0);
  findNumbered(std::span(found).subspan(FirstTreat, 3), "eatable", 0, getPanel(Lunch));
  findNumbered(std::span(found).subspan(FirstItem, 7), "shoppingItem", 0, getPanel(Shop));
  findNumbered(std::span(found).subspan(FirstPartButton, kPartButtonCount), "btn", 0,
               getPanel(Card));
  for (gv::Node* tool : found) addTool(tool);
  // Both buttons start out of view, with a duration of 0; bringButtonBack returns them to their
  // recorded homes when their turn comes.
  for (int i : {StartButton, ShoppingButton}) {
    setPositionScreenLeft(getTool(i), getToolHome(i), 0);
  }

  gv::Node* card = findNode("bg", getPanel(Card));
  // Looked up under the card's background, like the placed parts below, and not added as a tool:
  // designCard tests it directly.
  doneButton = findNode("btn3", card);
  // The grid starts on part 0, page 0, hidden, whatever the part buttons have not done yet.
  grid.build(findNode("grid", getPanel(Card)),
             {.pages = kPageCount,
              .slots = {{123, 343}, {123, 177}},
              .folders = {"invitationScene/0-card/", "invitationScene/1-decoration/",
                          "invitationScene/2-ribbon/"}},
             *this, profile.mainFile);
  // A part that is missing or is no sprite becomes null, and a choice for it changes nothing on
  // the card.
  for (int c = 0; c < kPartCount; ++c)
    placedParts[c] = dynamic_cast<gv::Sprite*>(findNode(numbered("placed", c), card));
}

gv::Vec2 GamePlaySceneInvitation::offstagePosition(int k, gv::Vec2 home) const {
  if (k == kGirl2) return {773, 339};
  if (k == kGirl3) return {778, 380};
  return home;  // the bride is there from the start
}

void GamePlaySceneInvitation::playIntro() {
  playEffect("invitation-card-making/s-start.mp3");
  Character& bride = character(kGirl1);
  // The bride needs no arrival: she waves for 3.5 seconds and then idles, while the two friends
  // come in on chains of their own.
  runChain({
      {0, [&bride] { bride.timeline->play("wave", false); }},
      {3.5, [&bride] { bride.timeline->play("idle", true); }},
  });
  runChain(characterArrival(kGirl2, 2, true));
  std::vector<Cue> girl3 = characterArrival(kGirl3, 1, true);
  // Added to the end of this friend's arrival, so the start button and touch input come after it.
  girl3.push_back({0, [this] {
                     playEffect("move_sound.mp3");
                     bringButtonBack(StartButton);
                     enableTouch();
                     startRandomExpressions();
                   }});
  runChain(girl3);
}

void GamePlaySceneInvitation::bringButtonBack(int tool) {
  resetPosition(getTool(tool), getToolHome(tool));
  shakeNode(getTool(tool), 0, 10, 0.5f);
}

void GamePlaySceneInvitation::sendButtonAway(int tool) {
  // The slide or shake from bringButtonBack may still be running and would compete with the move
  // off screen.
  getTool(tool)->stopAllActions();
  setPositionScreenLeft(getTool(tool), getTool(tool)->getPosition(), 0.5f);
}

bool GamePlaySceneInvitation::onTaskTouch(gv::Vec2 p) {
  switch (currentStep<Step>()) {
    case Step::StartLunch:
      if (hits(getTool(StartButton), p)) {
        startLunch();
        return true;
      }
      break;
    case Step::FeedGirl1:
    case Step::FeedGirl3:
    case Step::FeedGirl2:
      // `step` is 1 to 3 here and the treats are tools 2 to 4, so step 2 accepts tool 3. A tap on
      // another treat counts as a wrong tap.
      if (hits(getTool(FirstTreat + step - 1), p)) {
        pickUpTreat();
        return true;
      }
      break;
    case Step::EndLunch:
      if (hits(getTool(ShoppingButton), p)) {
        endLunch();
        return true;
      }
      break;
    case Step::Shopping:
      if (hits(getTool(subStep), p)) pickUpItem();
      return true;  // a tap beside the item does nothing
    case Step::CardDesign:
      designCard(p);
      return true;  // a miss does nothing
  }
  // Reached by the cases that break, which are the buttons and the treats; shopping and card
  // design return before it and stay silent on a miss.
  wrongTap();
  return true;
}

void GamePlaySceneInvitation::startLunch() {
  acceptTap();
  getPanelTimeline(Lunch)->play("enter", false);
  sendButtonAway(StartButton);
  setStep(Step::FeedGirl1);
  runChain({{0.15, [this] {
               // The treats' homes are read here, 0.15 seconds into the lunch's "enter" clip and
               // before "idle0" takes over.
               for (int i = FirstTreat; i < FirstTreat + 3; ++i)
                 setToolHome(i, getTool(i)->getPosition());
               getPanelTimeline(Lunch)->play("idle0", true);
               enableTouch();
             }}});
}

void GamePlaySceneInvitation::pickUpTreat() {
  // Treats count from 0, as do their hint clips: at step 2 this is treat 1, with "idle1" and tool
  // 3.
  const int treat = step - 1;
  stopHintAtEnd(getPanelTimeline(Lunch), numbered("idle", treat));
  subStep = FirstTreat + treat;
  pickUpTool(subStep, getTool(subStep)->getScaleX());
}

void GamePlaySceneInvitation::onToolMoved(int tool, gv::Vec2 /*p*/) {
  // Reacts to the tool in play and to no other.
  if (tool != subStep) return;
  const gv::Rect box = getTool(tool)->getBoundingBox();
  if (tool >= FirstTreat && tool < FirstItem) {
    // Rows of kTreats follow the tool numbers, so tool 2 takes row 0. The order of the girls is 1,
    // 3, 2, the same as that of the feeding steps.
    const Treat& treat = kTreats[tool - FirstTreat];
    if (box.intersectsRect(treat.mouth)) feed(treat);
  } else if (currentStep<Step>() == Step::Shopping && box.intersectsRect(kCart)) {
    putInCart();
  }
}

void GamePlaySceneInvitation::feed(const Treat& treat) {
  // Input closes and the finger lets go before the food moves by itself; otherwise both could set
  // its position.
  closeTaskInput();
  letGoOfTool(treat.tool);
  gv::Node* food = getTool(treat.tool);
  food->runAction(
      gv::Sequence::create({gv::MoveTo::create(0.3, treat.bite), gv::ScaleTo::create(2.5, 0)}));
  // The calls run on the layer, so that leaving the scene stops the chewing with them.
  Character& girl = character(treat.girl);
  // The delays match the food's actions: chewing starts at 0.3 seconds, when the food reaches the
  // mouth, and ends 2.5 seconds later, when it has shrunk to nothing. Change both together.
  // `treat` refers to a row of the static table, so the cues can keep the reference.
  runChain({
      {0.3,
       [this, &treat, &girl] {
         playEffect(treat.chewing, true);
         girl.timeline->play("talking", false);
       }},
      {2.5,
       [this, &treat, &girl] {
         // Has to come before the voice, since it stops every effect, the voice included.
         stopAllEffect();
         playEffect(treat.voice);
         girl.timeline->play("idle", true);
         // Moved on before touch opens, so the next tap is tested against the next treat, or
         // against the shopping button after the third.
         step += 1;
         enableTouch();
         // Shows what comes next: the hint for the second or third treat, or the button that ends
         // the lunch.
         switch (treat.tool - FirstTreat) {
           case 0:
             getPanelTimeline(Lunch)->play("idle1", true);
             break;
           case 1:
             getPanelTimeline(Lunch)->play("idle2", true);
             break;
           default:
             bringButtonBack(ShoppingButton);
             playEffect("move_sound.mp3");
             break;
         }
       }},
  });
}

void GamePlaySceneInvitation::endLunch() {
  acceptTap();
  getPanelTimeline(Lunch)->play("exit", false);
  sendButtonAway(ShoppingButton);
  setStep(Step::Shopping);
  Character& girl1 = character(kGirl1);
  Character& girl2 = character(kGirl2);
  Character& girl3 = character(kGirl3);
  // Each delay counts from the cue before, so touch opens after 14.1 seconds, though the step is
  // Shopping from the start. The last cue just ends the friend's wave, while the player may be
  // dragging already.
  runChain({
      {0.4,
       [this] {
         getPanelTimeline(Popup0)->play("enter", false);
         playEffect("jump_0.mp3");
         playEffectWithDelay("invitation-card-making/s-popups3.mp3", kVoiceDelay, this);
       }},
      {5.3,
       [this] {
         getPanelTimeline(Popup1)->play("enter", false);
         playEffect("jump_0.mp3");
         playEffectWithDelay("invitation-card-making/s-popups1.mp3", kVoiceDelay, this);
       }},
      {5.3,
       [this, &girl1, &girl2, &girl3] {
         if (girl1.node != nullptr) girl1.node->runAction(gv::MoveTo::create(0.5, {-130, 350}));
         if (girl2.node != nullptr) girl2.node->runAction(gv::MoveTo::create(0.5, {-200, 380}));
         if (girl3.node != nullptr) girl3.node->runAction(gv::MoveTo::create(0.5, {-200, 380}));
         playEffect("whooshOut.mp3");
       }},
      {0.5,
       [this] {
         if (gv::Node* shop = findNode("bg1")) shop->runAction(gv::FadeIn::create(0.3));
       }},
      {0.4,
       [this, &girl3] {
         if (girl3.node != nullptr) resetPosition(girl3.node, {169, 478});
         getPanelTimeline(Shop)->play("enter", false);
         playEffect("whooshOut.mp3");
       }},
      {2.2,
       [this, &girl3] {
         // Set before touch opens, because onTaskTouch tests the tool with this number.
         subStep = FirstItem;
         if (gv::Node* cart = findNode("shoppingCart1", getPanel(Shop))) cart->setLocalZOrder(5);
         getPanelTimeline(ShopArrow)->play("idle1", true);
         girl3.timeline->play("wave", false);
         enableTouch();
       }},
      {3.334, [&girl3] { girl3.timeline->play("idle", true); }},
  });
}

void GamePlaySceneInvitation::pickUpItem() {
  // Shop items are tools 5 to 11 and their clips count from 1, hence the 4: tool 5 has "idle1",
  // tool 11 has "idle7".
  stopHintAtEnd(getPanelTimeline(ShopArrow), numbered("idle", subStep - 4));
  pickUpTool(subStep, getTool(subStep)->getScaleX());
}

void GamePlaySceneInvitation::putInCart() {
  closeTaskInput();
  // The chain runs on the layer, so that leaving the scene stops it.
  dropIntoCart(
      subStep, kInTheCart, this,
      [this] { getPanelTimeline(Shop)->play(numbered("work", subStep - 4), false); },
      [this] { itemInCart(); });
}

void GamePlaySceneInvitation::itemInCart() {
  subStep += 1;
  Character& girl2 = character(kGirl2);
  Character& girl3 = character(kGirl3);
  // True when `subStep` reaches 12, after the seventh item. Input stays closed until the card has
  // entered, about 2.1 seconds later.
  if (subStep == LastItem + 1) {
    getPanelTimeline(Shop)->play("exit", false);
    // The second friend is the one in the shop by now, having taken over after the third item.
    if (girl2.node != nullptr) girl2.node->runAction(gv::MoveTo::create(0.5, {-200, 380}));
    runChain({
        {0.5,
         [this] {
           if (gv::Node* shop = findNode("bg1")) shop->runAction(gv::FadeOut::create(0.3));
         }},
        {0.3, [this] { getPanelTimeline(Card)->play("enter", false); }},
        {1.333,
         [this] {
           // The step changes together with the opening of input, so no touch reaches the card
           // while it is still coming in.
           setStep(Step::CardDesign);
           enableTouch();
           getPanelTimeline(Card)->play("idle", true);
           runChain(characterArrival(kGirl1, 3, false));
           runChain(characterArrival(kGirl2, 1, false));
           runChain(characterArrival(kGirl3, 2, false));
         }},
    });
    return;
  }
  // The hint and touch return before the friends change places, so shopping goes on meanwhile.
  getPanelTimeline(ShopArrow)->play(numbered("idle", subStep - 4), true);
  enableTouch();
  if (subStep == FirstItem + 3 && girl3.node != nullptr) {
    // After the third item the fair friend goes and the dark-haired one comes.
    girl3.node->runAction(gv::MoveTo::create(0.5, {-200, 380}));
    // Waits 0.5 seconds, the length of the slide out, before the other friend takes the same spot;
    // she waves at 1 second and idles from about 4.3.
    runChainOn(girl3.node, {
                               {0.5,
                                [&girl2] {
                                  if (girl2.node != nullptr) resetPosition(girl2.node, {169, 478});
                                }},
                               {0.5, [&girl2] { girl2.timeline->play("wave", false); }},
                               {3.334, [&girl2] { girl2.timeline->play("idle", true); }},
                           });
  }
}

bool GamePlaySceneInvitation::dropTarget(int tool, gv::Vec2& where) const {
  // Tool 5, the first shop item, takes entry 3, {541, 691}. For a tool outside this range `where`
  // stays as the caller left it.
  if (tool >= FirstTreat && tool <= LastItem) where = kReturnPoints[tool - FirstTreat];
  return true;
}

void GamePlaySceneInvitation::onToolDropped(int /*tool*/) {
  // pickUpItem stopped the arrow; it starts again for the same item, as `subStep` has not changed.
  if (currentStep<Step>() == Step::Shopping)
    getPanelTimeline(ShopArrow)->play(numbered("idle", subStep - 4), true);
}

void GamePlaySceneInvitation::designCard(gv::Vec2 p) {
  if (hits(doneButton, p)) finishCard();  // and the rules below still apply
  // In the order of the grid's folders: card, decoration, ribbon. The part number the grid reports
  // also indexes placedParts.
  gv::Node* const parts[kPartButtonCount] = {getTool(FirstPartButton), getTool(FirstPartButton + 1),
                                             getTool(FirstPartButton + 2)};
  tapItemGrid(grid, parts, p, [this](int part, int item, gv::Sprite* /*thumbnail*/) {
    if (gv::Sprite* placed = placedParts[part]) {
      placed->setVisible(true);
      // The same sprite serves each choice for its part, so a new picture replaces the one before.
      placed->setTexture(grid.itemFile(part, item));
    }
  });
}

void GamePlaySceneInvitation::finishCard() {
  // No cue below opens input again; the story page follows 4.85 seconds after the pop-up.
  closeTaskInput();
  getPanelTimeline(Card)->play("exit", false);
  playEffect("success_1.mp3");
  runChain({
      {1,
       [this] {
         getPanelTimeline(Popup2)->play("enter", false);
         playEffect("jump_0.mp3");
         playEffectWithDelay("invitation-card-making/s-popups2.mp3", kVoiceDelay, this);
       }},
      {4.85, [this] { showStoryPage(); }},
  });
}
