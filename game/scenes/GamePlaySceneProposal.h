// Scene 1 of the story: the boy and the bride among four trees. Speech pop-ups come up, the
// player dials the bride's father on a phone, picks a restaurant, dials again to book it,
// and the story page and the level panel for level 1 close the scene. Every task is a tap.
#pragma once

#include <string>
#include <vector>

#include "gv/base/Geometry.h"
#include "gv/base/RefPtr.h"
#include "scenes/GameSceneFrame.h"

namespace gv {
class Node;
class Timeline;
}  // namespace gv

class GamePlaySceneProposal : public Screen<GamePlaySceneProposal, GameSceneFrame> {
 public:
  static constexpr int kSceneNumber = 1;
  static constexpr int kTreeCount = 4;
  static constexpr int kPopupCount = 7;
  static constexpr int kButtonCount = 2;
  static constexpr int kDigits = kPhoneDigits;  // the first digit shown before any tap
  static constexpr gv::Rect kPhoneArea{162, 133, 324, 670};
  static constexpr gv::Rect kChoiceArea{64, 317, 640, 460};

  // What the scene waits for; `step` holds its number.
  enum class Step {
    TapAnywhere,       // the intro is over: a tap starts the pop-ups
    DialFather,        // five keys on the first phone
    BookButton,        // button 1 brings the restaurants
    FirstRestaurant,   // a tap on the choice turns the first one down
    SecondRestaurant,  // a tap on the choice takes the second one
    CallButton,        // button 0 brings the second phone
    DialRestaurant,    // five keys on the second phone
    StoryPage,         // the story page and the level panel
  };

  GamePlaySceneProposal();
  ~GamePlaySceneProposal() override;

  gv::Node* getPopup(int n) const { return popups[n]; }
  gv::Timeline* getPopupTimeline(int n) const { return popupTimelines[n]; }
  gv::Node* getButton(int i) const { return buttons[i]; }
  gv::Vec2 getButtonHome(int i) const { return buttonHome[i]; }
  gv::Node* getTree(int i) const { return trees[i]; }
  gv::Timeline* getTreeTimeline(int i) const { return treeTimelines[i]; }

 protected:
  void loadSceneTimelines() override;
  void findSceneNodes() override;
  gv::Vec2 offstagePosition(int k, gv::Vec2 home) const override;
  void playIntro() override;
  bool onTaskTouch(gv::Vec2 p) override;

 private:
  // A speech pop-up comes in with its hop, and its voice 0.8333 s later.
  void speak(int popup, const std::string& voice);
  // A scene button slides back home and bobs until it is tapped.
  void bringButtonBack(int i);
  void sendButtonAway(int i);

  void startPopups();
  void callFather();
  void showRestaurants();
  void rejectFirstRestaurant();
  void pickSecondRestaurant();
  void showSecondPhone();
  void callRestaurant();

  gv::Node* trees[kTreeCount] = {};
  gv::RefPtr<gv::Timeline> treeTimelines[kTreeCount];
  gv::Node* popups[kPopupCount + 1] = {};  // numbered from 1, as the files are
  gv::RefPtr<gv::Timeline> popupTimelines[kPopupCount + 1];
  gv::Node* buttons[kButtonCount] = {};
  gv::Vec2 buttonHome[kButtonCount];
  int buttonCount = kButtonCount;
};
