// The title screen: the game's title, a play button, a more-games button and three girls
// whose eyes follow the finger, two of them taking turns to step forward and perform for as
// long as the screen shows. Play leads to the level map; more-games opens the store's list
// of the publisher's other games.
#pragma once

#include "base/Screen.h"
#include "gv/base/Geometry.h"
#include "gv/base/RefPtr.h"
#include "gv/node/Node.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/timeline/Timeline.h"

namespace gv {
class Touch;
}
class mainAd;

class MainMenu : public Screen<MainMenu> {
 public:
  static constexpr const char* kMenuFile = "main.csb";
  static constexpr const char* kStoreAddress = "market://search?q=pub:Quill+Works";
  static constexpr int kEyeballCount = 4;
  static constexpr int kGirlCount = 3;
  static constexpr float kEyeReach = 4;
  static constexpr double kGirlsCycleSeconds = 18.2;

  bool setUp() override;
  void onEnter() override;
  void onFadeInDone() override;

  bool onTouchBegan(gv::Touch* touch);
  void onTouchMoved(gv::Touch* touch);
  void onTouchEnded(gv::Touch* touch);
  void onTouchCancelled(gv::Touch* touch);

  gv::Node* getMenu() const { return menu; }
  gv::Node* getTitle() const { return title; }
  gv::Node* getPlay() const { return play; }
  gv::Node* getMore() const { return more; }
  gv::Node* getGirl(int i) const { return girls[i]; }
  gv::Vec2 getGirlHome(int i) const { return girlHomes[i]; }
  gv::Node* getEyeball(int i) const { return eyeballs[i]; }
  gv::Vec2 getEyeballHome(int i) const { return eyeballHomes[i]; }
  gv::Timeline* getTitleTimeline() const { return titleTimeline; }
  gv::Timeline* getPlayTimeline() const { return playTimeline; }
  gv::Timeline* getMoreTimeline() const { return moreTimeline; }
  gv::Timeline* getGirlTimeline(int i) const { return girlTimelines[i]; }
  gv::ParticleSystem* getTapParticles() const { return tapParticles; }
  mainAd* getOverlay() const { return overlay; }

 private:
  // The girls' 18.2 s turn-taking, run for ever on this layer.
  void startGirlsCycle();
  void followWithEyes(gv::Vec2 point);
  void pressPlay();

  gv::RefPtr<gv::Node> menu;
  gv::RefPtr<gv::Timeline> menuTimeline;
  gv::RefPtr<gv::Timeline> titleTimeline;
  gv::RefPtr<gv::Timeline> moreTimeline;
  gv::RefPtr<gv::Timeline> playTimeline;
  gv::RefPtr<gv::Timeline> girlTimelines[kGirlCount];
  gv::Node* title = nullptr;
  gv::Node* more = nullptr;
  gv::Node* play = nullptr;
  gv::Node* girls[kGirlCount] = {};
  gv::Vec2 girlHomes[kGirlCount];
  gv::Node* eyeballs[kEyeballCount] = {};
  gv::Vec2 eyeballHomes[kEyeballCount];
  gv::RefPtr<gv::ParticleSystem> tapParticles;
  gv::RefPtr<gv::ParticleSystem> starParticles;
  mainAd* overlay = nullptr;  // a child of this layer
};
