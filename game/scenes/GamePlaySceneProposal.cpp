#include "scenes/GamePlaySceneProposal.h"

#include "gv/action/Call.h"
#include "gv/action/Sequence.h"
#include "gv/action/Wait.h"
#include "gv/node/Scene.h"
#include "gv/scene/SceneFile.h"
#include "gv/timeline/Timeline.h"

namespace {

constexpr int kBoy = 0;
constexpr int kGirl = 1;
constexpr int kFirstPhone = 5;
constexpr int kRestaurants = 6;
constexpr int kSecondPhone = 7;
constexpr int kCallButton = 0;  // brings up the second phone
constexpr int kBookButton = 1;  // brings up the restaurants
constexpr float kVoiceDelay = 0.8333f;

std::string numbered(const char* prefix, int n, const char* suffix = "") {
  return prefix + std::to_string(n) + suffix;
}

}  // namespace

GamePlaySceneProposal::GamePlaySceneProposal() : GameSceneFrame(*findSceneProfile(kSceneNumber)) {}

GamePlaySceneProposal::~GamePlaySceneProposal() = default;

GamePlaySceneProposal* GamePlaySceneProposal::create() {
  return gv::createAutoreleased<GamePlaySceneProposal>();
}

gv::Scene* GamePlaySceneProposal::createScene() {
  gv::Scene* scene = gv::Scene::create();
  if (GamePlaySceneProposal* layer = create()) scene->addChild(layer);
  return scene;
}

void GamePlaySceneProposal::loadSceneTimelines() {
  for (int i = 0; i < kTreeCount; ++i) {
    treeTimelines[i] = gv::SceneFile::loadTimeline(numbered("tree", i + 1, ".csb"));
  }
  for (int n = 1; n <= kPopupCount; ++n) {
    popupTimelines[n] = gv::SceneFile::loadTimeline(numbered("popup", n, ".csb"));
  }
}

bool GamePlaySceneProposal::findSceneNodes() {
  bool complete = static_cast<bool>(sceneTimeline);
  for (int i = 0; i < buttonCount; ++i) {
    buttons[i] = sceneRoot->getChildByName(numbered("btn", i));
    if (buttons[i] == nullptr) {
      complete = false;
      continue;
    }
    buttonHome[i] = buttons[i]->getPosition();
    setPositionScreenRight(buttons[i], buttonHome[i], 0);
  }
  for (int i = 0; i < kTreeCount; ++i) {
    trees[i] = sceneRoot->getChildByName(numbered("tree", i));
    if (trees[i] == nullptr || !treeTimelines[i]) {
      complete = false;
      continue;
    }
    treeTimelines[i]->runOn(trees[i]);
    if (i != 2) treeTimelines[i]->play("idle", true);  // the third tree stands still
  }
  for (int n = 1; n <= kPopupCount; ++n) {
    popups[n] = sceneRoot->getChildByName(numbered("popup", n));
    if (popups[n] == nullptr || !popupTimelines[n]) {
      complete = false;
      continue;
    }
    popupTimelines[n]->runOn(popups[n]);
  }
  return complete;
}

gv::Vec2 GamePlaySceneProposal::offstagePosition(int k, gv::Vec2 /*home*/) const {
  return k == kBoy ? gv::Vec2{-122, 329} : gv::Vec2{800, 282};
}

void GamePlaySceneProposal::playIntro() {
  playEffect("whooshOut.mp3");
  runAction(gv::Sequence::create(characterArrival(kBoy, 0, false)));
  std::vector<gv::FiniteTimeAction*> girl =
      characterArrival(kGirl, 1, true, "proposal/s-start.mp3");
  girl.push_back(gv::Wait::create(0.5));
  girl.push_back(gv::Call::create([this] {
    sceneTimeline->play("enter", true);  // the hint to tap anywhere
    enableTouch();
    startRandomExpressions();
  }));
  runAction(gv::Sequence::create(girl));
}

bool GamePlaySceneProposal::onTaskTouch(gv::Vec2 p) {
  switch (step) {
    case 0:
      if (sceneRoot->getBoundingBox().containsPoint(p)) {
        startPopups();
        return true;
      }
      break;
    case 1:
      if (kPhoneArea.containsPoint(p)) {
        if (dial(kFirstPhone)) callFather();
        return true;
      }
      break;
    case 2:
      if (buttons[kBookButton]->getBoundingBox().containsPoint(p)) {
        showRestaurants();
        return true;
      }
      break;
    case 3:
      if (kChoiceArea.containsPoint(p)) {
        rejectFirstRestaurant();
        return true;
      }
      break;
    case 4:
      if (kChoiceArea.containsPoint(p)) {
        pickSecondRestaurant();
        return true;
      }
      break;
    case 5:
      if (buttons[kCallButton]->getBoundingBox().containsPoint(p)) {
        showSecondPhone();
        return true;
      }
      break;
    case 6:
      if (kPhoneArea.containsPoint(p)) {
        if (dial(kSecondPhone)) callRestaurant();
        return true;
      }
      break;
    default:
      break;
  }
  wrongTap();
  return true;
}

void GamePlaySceneProposal::speak(int popup, const std::string& voice) {
  playEffect("jump_0.mp3");
  popupTimelines[popup]->play("enter", false);
  playEffectWithDelay(voice, kVoiceDelay, this);
}

bool GamePlaySceneProposal::dial(int popup) {
  playEffect("proposal/mobile-button.mp3");
  subStep += 1;
  popupTimelines[popup]->play(numbered("num", subStep, "Idle"), true);
  return subStep == kDigits;
}

void GamePlaySceneProposal::ringingCall(int popup, const std::string& closingVoice,
                                        std::vector<gv::FiniteTimeAction*> after) {
  popupTimelines[popup]->play("calling", false);
  auto ring = [this] {
    return gv::Call::create([this] { playEffect("proposal/call-going.mp3", true); });
  };
  auto silence = [this] { return gv::Call::create([this] { stopAllEffect(); }); };
  std::vector<gv::FiniteTimeAction*> call = {
      ring(),
      gv::Wait::create(1.333),
      silence(),
      gv::Wait::create(0.5),
      ring(),
      gv::Wait::create(1.333),
      silence(),
      gv::Wait::create(0.5),
      ring(),
      gv::Wait::create(1.333),
      silence(),
      gv::Wait::create(0.233),
      gv::Call::create([this] { playEffect("jump_0.mp3"); }),
      gv::Wait::create(0.5),
      gv::Call::create([this, closingVoice] { playEffect(closingVoice); }),
  };
  call.insert(call.end(), after.begin(), after.end());
  runAction(gv::Sequence::create(call));
}

void GamePlaySceneProposal::bringButtonBack(int i) {
  resetPosition(buttons[i], buttonHome[i]);
  shakeNode(buttons[i], 0, 10, 0.5f);
}

void GamePlaySceneProposal::sendButtonAway(int i) {
  buttons[i]->stopAllActions();
  setPositionScreenRight(buttons[i], buttons[i]->getPosition(), 0.5f);
}

void GamePlaySceneProposal::startPopups() {
  sceneTimeline->gotoFrameAndPause(0);
  acceptTap();
  runAction(gv::Sequence::create({
      gv::Call::create([this] { speak(1, "proposal/s-hello-emma.mp3"); }),
      gv::Wait::create(3),
      gv::Call::create([this] { speak(2, "proposal/s-hello-john.mp3"); }),
      gv::Wait::create(3),
      gv::Call::create([this] { speak(3, "proposal/s-boy-popup.mp3"); }),
      gv::Wait::create(4),
      gv::Call::create([this] { speak(4, "proposal/s-girl-answer-popup.mp3"); }),
      gv::Wait::create(4),
      gv::Call::create([this] {
        playEffect("whoosh.mp3");
        popupTimelines[kFirstPhone]->play("enter", false);
      }),
      gv::Wait::create(0.8),
      gv::Call::create([this] {
        subStep = 1;
        popupTimelines[kFirstPhone]->play("num1Idle", true);
        step = 1;
        enableTouch();
      }),
  }));
}

void GamePlaySceneProposal::callFather() {
  closeTaskInput();
  subStep = 0;
  runAction(gv::Sequence::create({
      gv::Call::create([this] {
        ringingCall(kFirstPhone, "proposal/s-girl-popup-to-dad.mp3",
                    {gv::Wait::create(5),
                     gv::Call::create([this] { playEffect("proposal/s-father-popup.mp3"); })});
      }),
      gv::Wait::create(13),
      gv::Call::create([this] {
        playEffect("proposal/move_sound.mp3");
        playEffectWithDelay("s-click-on-book-button.mp3", 0.3f, this);
        bringButtonBack(kBookButton);
        enableTouch();
        step = 2;
      }),
  }));
}

void GamePlaySceneProposal::showRestaurants() {
  sendButtonAway(kBookButton);
  acceptTap();
  runAction(gv::Sequence::create({
      gv::Wait::create(0.5),
      gv::Call::create([this] {
        playEffect("whoosh.mp3");
        popupTimelines[kRestaurants]->play("enter", false);
      }),
      gv::Wait::create(1.25),
      gv::Call::create([this] { playEffect("proposal/s-when-restaurant-rejected.mp3"); }),
      gv::Wait::create(0.5),
      gv::Call::create([this] {
        popupTimelines[kRestaurants]->play("arrow1", true);
        step = 3;
        enableTouch();
      }),
  }));
}

void GamePlaySceneProposal::rejectFirstRestaurant() {
  acceptTap();
  runAction(gv::Sequence::create({
      gv::Call::create([this] { popupTimelines[kRestaurants]->play("r1", false); }),
      gv::Wait::create(1.25),
      gv::Call::create([this] { playEffect("proposal/s-when-restaurant-rejected.mp3"); }),
      gv::Wait::create(0.5),
      gv::Call::create([this] {
        popupTimelines[kRestaurants]->play("arrow2", true);
        step = 4;
        enableTouch();
      }),
  }));
}

void GamePlaySceneProposal::pickSecondRestaurant() {
  acceptTap();
  runAction(gv::Sequence::create({
      gv::Call::create([this] {
        popupTimelines[kRestaurants]->play("r2", false);
        runAction(gv::Sequence::create({
            gv::Wait::create(kVoiceDelay),
            gv::Call::create([this] { playEffect("proposal/girl-expression.mp3"); }),
            gv::Wait::create(0.3),
            gv::Call::create([this] { playEffect("jump_0.mp3"); }),
            gv::Wait::create(0.6333),
            gv::Call::create([this] { playEffect("proposal/popupsNew2.mp3"); }),
        }));
      }),
      gv::Wait::create(5.7),
      gv::Call::create([this] {
        bringButtonBack(kCallButton);
        step = 5;
        enableTouch();
      }),
  }));
}

void GamePlaySceneProposal::showSecondPhone() {
  acceptTap();
  sendButtonAway(kCallButton);
  runAction(gv::Sequence::create({
      gv::Wait::create(0.5),
      gv::Call::create([this] { popupTimelines[kSecondPhone]->play("enter", false); }),
      gv::Wait::create(0.7),
      gv::Call::create([this] {
        step = 6;
        subStep = 1;
        popupTimelines[kSecondPhone]->play("num1Idle", true);
        enableTouch();
      }),
  }));
}

void GamePlaySceneProposal::callRestaurant() {
  closeTaskInput();
  subStep = 0;
  step = 7;
  runAction(gv::Sequence::create({
      gv::Call::create([this] { ringingCall(kSecondPhone, "proposal/popupsNew1.mp3"); }),
      gv::Wait::create(11),
      gv::Call::create([this] { showStoryPage(); }),
  }));
}
