/*
 * Plays two steps: a tap on the camera area starts a timed chain that turns the room into a shop,
 * and there ten items are dragged into a cart in a fixed order. The shop methods share `subStep`,
 * the number of the wanted item, which also picks its hint and landing clips. An item passes
 * through pickUpItem, onToolMoved, putInCart and nextItem; one let go too early goes through
 * dropTarget and onToolDropped instead. putInCart closes touch input and nextItem reopens it,
 * except after the last item.
 */
#include "scenes/GamePlaySceneHotel.h"

#include "gv/action/FadeTo.h"
#include "gv/action/MoveTo.h"
#include "gv/node/Node.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/service/Log.h"
#include "gv/timeline/Timeline.h"

namespace {

constexpr float kVoiceDelay = 0.8333f;
constexpr float kOffstageX = -400;
// Tags of nested nodes, outermost first: each is looked up among the children of the one before.
constexpr int kCameraPropTags[] = {313, 314, 315};

}  // namespace

const gv::Vec2 GamePlaySceneHotel::kItemRest[kItemCount] = {
    {32, 714},  {85, 575},  {609, 560}, {465, 371}, {527, 691},
    {100, 358}, {517, 580}, {120, 477}, {107, 699}, {20, 461},
};

// Row 0 has to stay the small groom, because swapShopRigs reads his height from it.
const GamePlaySceneHotel::ShopRig GamePlaySceneHotel::kShopRigs[2] = {
    {ShopBoy, {308, 471}, 0.24f},
    {ShopGirl, {288, 427}, 0.29f},
};

GamePlaySceneHotel::GamePlaySceneHotel() : Screen(*findSceneProfile(kSceneNumber)) {}

GamePlaySceneHotel::~GamePlaySceneHotel() = default;

void GamePlaySceneHotel::findSceneNodes() {
  gv::Node* items[kItemCount] = {};
  findNumbered(items, "shoppingItem", 0, getPanel(Shopping));
  // Added in number order, so tool i is item i; getTool(subStep) and kItemRest rely on that.
  for (gv::Node* item : items) addTool(item);
  findNumbered(carts, "shoppingCart", 0, getPanel(Shopping));
  // One cart node lies just below kInCartZOrder and the other just above, so an item at that order
  // is drawn between them and looks as if it were inside.
  if (carts[0] != nullptr) carts[0]->setLocalZOrder(kInCartZOrder - 1);
  if (carts[1] != nullptr) carts[1]->setLocalZOrder(kInCartZOrder + 1);
  gv::Node* found[kSparkleCount] = {};
  findNumbered(found, "p", 0);
  for (int i = 0; i < kSparkleCount; ++i) {
    sparkles[i] = dynamic_cast<gv::ParticleSystem*>(found[i]);
    if (sparkles[i] != nullptr) sparkles[i]->stopSystem();
  }
  shopBackground = findNode("bg1");
}

gv::Vec2 GamePlaySceneHotel::offstagePosition(int k, gv::Vec2 home) const {
  if (k == Groom || k == Bride) return {kOffstageX, home.y};
  return home;  // the small pair wait where the shop's file puts them
}

// The frame's own onEnter comes first, so that the homes and scales written here are the ones that
// stay.
void GamePlaySceneHotel::onEnter() {
  GameSceneFrame::onEnter();
  for (const ShopRig& shop : kShopRigs) {
    Character& rig = character(shop.rig);
    rig.home = shop.home;
    if (rig.node != nullptr) rig.node->setScale(shop.scale);
  }
  cameraProp = findCameraProp(character(Bride).node);
  if (cameraProp != nullptr) cameraProp->setVisible(true);
}

// Follows the tags down from "full/lower/upper" and gives null when a link is missing. If tag 314
// is absent, the log names the node tagged 313 and the next pass returns; if 315 is absent, the
// loop ends and the last line returns null.
gv::Node* GamePlaySceneHotel::findCameraProp(gv::Node* bride) const {
  if (bride == nullptr) return nullptr;  // already logged
  gv::Node* node = findNode("full/lower/upper", bride);
  for (int tag : kCameraPropTags) {
    if (node == nullptr) return nullptr;
    gv::Node* parent = node;
    node = parent->getChildByTag(tag);
    if (node == nullptr) {
      gv::log("GamePlaySceneHotel", "%s: the bride's \"%s\" has no child tagged %d",
              profile.mainFile, parent->getName().c_str(), tag);
    }
  }
  return node != nullptr ? findNode("cam", node) : nullptr;
}

void GamePlaySceneHotel::playIntro() {
  playEffect("hotel/s-start.mp3");
  runChain(characterArrival(Bride, 0, true));
  // The groom's chain carries the cues that follow the arrivals; the bride's runs beside it. Touch
  // opens 4.5 seconds after the pop-up.
  std::vector<Cue> groom = characterArrival(Groom, 1, true);
  groom.push_back({0, [this] {
                     getPanelTimeline(Popup0)->play("enter", false);
                     playEffect("jump_0.mp3");
                     playEffectWithDelay("hotel/p1.mp3", kVoiceDelay, this);
                   }});
  groom.push_back({4.5, [this] {
                     getPanelTimeline(Camera)->play("hotel/idle", true);
                     enableTouch();
                     playEffect("hotel/take-picture.mp3");
                     startRandomExpressions();
                   }});
  runChain(groom);
}

bool GamePlaySceneHotel::onTaskTouch(gv::Vec2 p) {
  switch (currentStep<Step>()) {
    case Step::Camera:
      if (kCameraArea.containsPoint(p)) {
        takePictures();
        return false;
      }
      wrongTap();
      return true;
    // After the tenth item `subStep` is 10, so the range test comes before getTool.
    case Step::Shopping:
      // Only the wanted item can be taken; a miss, even on another item, is silent.
      if (subStep < kItemCount && hits(getTool(subStep), p)) pickUpItem();
      return true;
  }
  return true;
}

void GamePlaySceneHotel::takePictures() {
  acceptTap();
  setStep(Step::Shopping);
  getPanelTimeline(Camera)->play("work", false);
  if (cameraProp != nullptr) cameraProp->setVisible(false);
  // Each delay counts from the cue before: the camera sounds at 0.66 and 1.99 seconds, the voice
  // at 4.49.
  runChain({
      {0.66, [this] { playEffect("hotel/Camera.mp3"); }},
      {1.33, [this] { playEffect("hotel/Camera.mp3"); }},
      {2.5, [this] { playEffect("hotel/r2.mp3"); }},
  });
  Character& groom = character(Groom);
  Character& bride = character(Bride);
  // The first cue is a plain wait with no call. The delays add up to about 15.5 seconds before
  // touch opens for the shop, although the step has changed already.
  runChain({
      {6.6667, nullptr},
      {0.4,
       [this] {
         getPanelTimeline(Popup1)->play("enter", false);
         playEffect("jump_0.mp3");
         playEffectWithDelay("hotel/p2.mp3", kVoiceDelay, this);
       }},
      {4.7,
       [this, &groom, &bride] {
         for (const Character* rig : {&groom, &bride}) {
           if (rig->node != nullptr)
             rig->node->runAction(gv::MoveTo::create(0.5, {kOffstageX, rig->home.y}));
         }
         playEffect("whooshOut.mp3");
         playEffect("whooshOut.mp3");
       }},
      {0.5,
       [this] {
         if (shopBackground != nullptr) shopBackground->runAction(gv::FadeIn::create(0.3));
       }},
      {0.3, [this] { openShop(); }},
      {2.9,
       [this] {
         subStep = 0;
         getPanelTimeline(ShoppingArrow)->play("idle1", true);
         enableTouch();
       }},
  });
}

void GamePlaySceneHotel::openShop() {
  for (gv::ParticleSystem* sparkle : sparkles) {
    if (sparkle != nullptr) sparkle->resetSystem();
  }
  runChain(characterArrival(ShopBoy, 0, true));
  getPanelTimeline(Shopping)->play("enter", false);
}

void GamePlaySceneHotel::pickUpItem() {
  // Clips count from 1 and items from 0: item 0 has "idle1", item 9 has "idle10".
  stopHintAtEnd(getPanelTimeline(ShoppingArrow), numbered("idle", subStep + 1));
  pickUpTool(subStep, getTool(subStep)->getScaleX());
}

void GamePlaySceneHotel::onToolMoved(int tool, gv::Vec2 /*p*/) {
  if (currentStep<Step>() != Step::Shopping || tool != subStep) return;
  // As soon as the item touches the cart, not when it is let go.
  if (getTool(tool)->getBoundingBox().intersectsRect(kCartArea)) putInCart();
}

void GamePlaySceneHotel::putInCart() {
  disableTouch();
  tapSparkle->stopSystem();
  playRandomExpression("hotel/r", 0, 4);
  // Copied for the landing, because nextItem moves `subStep` on to the next item.
  const int item = subStep;
  // The landing runs on the item itself.
  dropIntoCart(
      item, kCartLanding, getTool(item),
      [this, item] { getPanelTimeline(Shopping)->play(numbered("work", item + 1), false); },
      [this] { nextItem(); });
}

void GamePlaySceneHotel::nextItem() {
  subStep += 1;
  if (subStep == kItemCount) {
    showStoryPage();  // and it stays: task input stays closed for good
    return;
  }
  getPanelTimeline(ShoppingArrow)->play(numbered("idle", subStep + 1), true);
  enableTouch();
  // True once, when items 0 to 3 are in the cart. The hint and touch are back already, so the
  // player can go on during the swap.
  if (subStep == kSwapAfterItems) swapShopRigs();
}

void GamePlaySceneHotel::swapShopRigs() {
  gv::Node* shopBoy = character(ShopBoy).node;
  if (shopBoy == nullptr) return;  // already logged
  shopBoy->runAction(gv::MoveTo::create(0.5, {kOffstageX, kShopRigs[0].home.y}));
  runChainOn(shopBoy, characterArrival(ShopGirl, 0.5, false));
}

bool GamePlaySceneHotel::dropTarget(int tool, gv::Vec2& where) const {
  where = kItemRest[tool];
  return true;
}

void GamePlaySceneHotel::onToolDropped(int /*tool*/) {
  // pickUpItem stopped the hint; `subStep` has not moved, so the arrow points at the same item
  // again.
  getPanelTimeline(ShoppingArrow)->play(numbered("idle", subStep + 1), true);
}
