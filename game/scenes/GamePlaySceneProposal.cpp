/*
 * Plays the scene as a fixed line of tap tasks. onTaskTouch reads the current step, tests the tap
 * against the one target of that step and hands a hit to the method for the task; a miss goes to
 * wrongTap. The method runs a chain of timed cues, and its last cue sets the next step and enables
 * touch again, so that cue is what moves the story on. On the phones the step stays until dialKey
 * returns true. callRestaurant ends the line: it sets StoryPage at once and enables nothing.
 */
#include "scenes/GamePlaySceneProposal.h"

#include "gv/node/Node.h"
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

}  // namespace

GamePlaySceneProposal::GamePlaySceneProposal() : Screen(*findSceneProfile(kSceneNumber)) {}

// Defaulted here and not in the header, which only forward-declares gv::Timeline: the RefPtr
// members need the full type to let go of their timelines.
GamePlaySceneProposal::~GamePlaySceneProposal() = default;

void GamePlaySceneProposal::loadSceneTimelines() {
  for (int i = 0; i < kTreeCount; ++i)
    treeTimelines[i] = loadTimeline(numbered("tree", i + 1, ".csb"));
  // Pop-ups count from 1, so slot 0 of popupTimelines stays null, as slot 0 of popups does.
  for (int n = 1; n <= kPopupCount; ++n)
    popupTimelines[n] = loadTimeline(numbered("popup", n, ".csb"));
}

void GamePlaySceneProposal::findSceneNodes() {
  findNumbered(buttons, "btn", 0);
  for (int i = 0; i < buttonCount; ++i) {
    if (buttons[i] == nullptr) continue;
    // Home is read before the button is moved off to the right; the other way round,
    // bringButtonBack would bring it back to the offscreen spot.
    buttonHome[i] = buttons[i]->getPosition();
    setPositionScreenRight(buttons[i], buttonHome[i], 0);
  }
  findNumbered(trees, "tree", 0);
  for (int i = 0; i < kTreeCount; ++i) {
    if (trees[i] == nullptr) continue;
    treeTimelines[i]->runOn(trees[i]);
    if (i != 2) treeTimelines[i]->play("idle", true);  // the third tree stands still
  }
  findNumbered(std::span(popups).subspan(1), "popup", 1);
  for (int n = 1; n <= kPopupCount; ++n) {
    if (popups[n] != nullptr) popupTimelines[n]->runOn(popups[n]);
  }
}

gv::Vec2 GamePlaySceneProposal::offstagePosition(int k, gv::Vec2 /*home*/) const {
  return k == kBoy ? gv::Vec2{-122, 329} : gv::Vec2{800, 282};
}

void GamePlaySceneProposal::playIntro() {
  playEffect("whooshOut.mp3");
  runChain(characterArrival(kBoy, 0, false));
  // The girl's chain carries the start of play: half a second after her last arrival cue it shows
  // the hint and enables touch. The boy's chain runs beside it and nothing waits for it.
  std::vector<Cue> girl = characterArrival(kGirl, 1, true, "proposal/s-start.mp3");
  girl.push_back({0.5, [this] {
                    sceneTimeline->play("enter", true);  // the hint to tap anywhere
                    enableTouch();
                    startRandomExpressions();
                  }});
  runChain(girl);
}

bool GamePlaySceneProposal::onTaskTouch(gv::Vec2 p) {
  switch (currentStep<Step>()) {
    case Step::TapAnywhere:
      if (hits(sceneRoot, p)) {
        startPopups();
        return true;
      }
      break;
    case Step::DialFather:
      if (kPhoneArea.containsPoint(p)) {
        if (dialKey(popupTimelines[kFirstPhone], 1)) callFather();
        return true;
      }
      break;
    case Step::BookButton:
      if (hits(buttons[kBookButton], p)) {
        showRestaurants();
        return true;
      }
      break;
    case Step::FirstRestaurant:
      // The whole choice area is one target: where in it the player taps makes no difference, here
      // or in the next step.
      if (kChoiceArea.containsPoint(p)) {
        rejectFirstRestaurant();
        return true;
      }
      break;
    case Step::SecondRestaurant:
      if (kChoiceArea.containsPoint(p)) {
        pickSecondRestaurant();
        return true;
      }
      break;
    case Step::CallButton:
      if (hits(buttons[kCallButton], p)) {
        showSecondPhone();
        return true;
      }
      break;
    case Step::DialRestaurant:
      if (kPhoneArea.containsPoint(p)) {
        if (dialKey(popupTimelines[kSecondPhone], 1)) callRestaurant();
        return true;
      }
      break;
    case Step::StoryPage:
      break;
  }
  // Reached by each break: a tap off the step's target, and every tap once the step is StoryPage.
  wrongTap();
  return true;
}

void GamePlaySceneProposal::speak(int popup, const std::string& voice) {
  playEffect("jump_0.mp3");
  popupTimelines[popup]->play("enter", false);
  playEffectWithDelay(voice, kVoiceDelay, this);
}

void GamePlaySceneProposal::bringButtonBack(int i) {
  resetPosition(buttons[i], buttonHome[i]);
  shakeNode(buttons[i], 0, 10, 0.5f);
}

void GamePlaySceneProposal::sendButtonAway(int i) {
  if (buttons[i] == nullptr) return;
  // Ends the bob from bringButtonBack first, or it could go on moving the button during the slide
  // out.
  buttons[i]->stopAllActions();
  setPositionScreenRight(buttons[i], buttons[i]->getPosition(), 0.5f);
}

void GamePlaySceneProposal::startPopups() {
  // Stops the looping tap hint that playIntro started and puts it back on its first frame.
  sceneTimeline->gotoFrameAndPause(0);
  acceptTap();
  // Each delay counts from the cue before, so the phone comes in after 0 + 3 + 3 + 4 + 4 = 14 s
  // and takes taps at 14.8 s.
  runChain({
      {0, [this] { speak(1, "proposal/s-hello-emma.mp3"); }},
      {3, [this] { speak(2, "proposal/s-hello-john.mp3"); }},
      {3, [this] { speak(3, "proposal/s-boy-popup.mp3"); }},
      {4, [this] { speak(4, "proposal/s-girl-answer-popup.mp3"); }},
      {4,
       [this] {
         playEffect("whoosh.mp3");
         popupTimelines[kFirstPhone]->play("enter", false);
       }},
      {0.8,
       [this] {
         subStep = 1;
         popupTimelines[kFirstPhone]->play("num1Idle", true);
         setStep(Step::DialFather);
         enableTouch();
       }},
  });
}

void GamePlaySceneProposal::callFather() {
  closeTaskInput();
  subStep = 0;
  runChain({
      {0,
       [this] {
         ringingCall(popupTimelines[kFirstPhone], "proposal/s-girl-popup-to-dad.mp3",
                     {{5, [this] { playEffect("proposal/s-father-popup.mp3"); }}});
       }},
      {13,
       [this] {
         playEffect("proposal/move_sound.mp3");
         playEffectWithDelay("s-click-on-book-button.mp3", 0.3f, this);
         bringButtonBack(kBookButton);
         enableTouch();
         setStep(Step::BookButton);
       }},
  });
}

void GamePlaySceneProposal::showRestaurants() {
  sendButtonAway(kBookButton);
  acceptTap();
  runChain({
      {0.5,
       [this] {
         playEffect("whoosh.mp3");
         popupTimelines[kRestaurants]->play("enter", false);
       }},
      {1.25, [this] { playEffect("proposal/s-when-restaurant-rejected.mp3"); }},
      {0.5,
       [this] {
         popupTimelines[kRestaurants]->play("arrow1", true);
         setStep(Step::FirstRestaurant);
         enableTouch();
       }},
  });
}

void GamePlaySceneProposal::rejectFirstRestaurant() {
  acceptTap();
  runChain({
      {0, [this] { popupTimelines[kRestaurants]->play("r1", false); }},
      {1.25, [this] { playEffect("proposal/s-when-restaurant-rejected.mp3"); }},
      {0.5,
       [this] {
         popupTimelines[kRestaurants]->play("arrow2", true);
         setStep(Step::SecondRestaurant);
         enableTouch();
       }},
  });
}

void GamePlaySceneProposal::pickSecondRestaurant() {
  acceptTap();
  runChain({
      {0,
       [this] {
         popupTimelines[kRestaurants]->play("r2", false);
         // The voices run as a chain of their own beside this one, so the call button comes back
         // 5.7 s after the tap however long they last.
         runChain(takenAnswerVoices());
       }},
      {5.7,
       [this] {
         bringButtonBack(kCallButton);
         setStep(Step::CallButton);
         enableTouch();
       }},
  });
}

void GamePlaySceneProposal::showSecondPhone() {
  acceptTap();
  sendButtonAway(kCallButton);
  runChain({
      {0.5, [this] { popupTimelines[kSecondPhone]->play("enter", false); }},
      {0.7,
       [this] {
         setStep(Step::DialRestaurant);
         subStep = 1;
         popupTimelines[kSecondPhone]->play("num1Idle", true);
         enableTouch();
       }},
  });
}

void GamePlaySceneProposal::callRestaurant() {
  closeTaskInput();
  subStep = 0;
  // Set now and not with the page 11 s later, so another tap on the phone cannot reach dialKey and
  // start the call twice.
  setStep(Step::StoryPage);
  runChain({
      {0, [this] { ringingCall(popupTimelines[kSecondPhone], "proposal/popupsNew1.mp3"); }},
      {11, [this] { showStoryPage(); }},
  });
}
